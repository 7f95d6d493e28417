// What plug-ins receive: the SdkRecord (thirteen words, refreshed on every
// read) and the SdkFunctionTable of entry-stub addresses. Each family's
// entries live in a file of their own (sdk_table_*.cpp); a family that is
// not in the program yet answers every call with the empty-slot result and
// leaves its record words 0 until it registers its objects.
#pragma once

#include <cstdint>

#include "language/native_functions.h"
#include "language/script_memory.h"
#include "sdk/tamvero_plugin.h"

namespace tv {

class CPlane;
class CDirectDraw;

// The record's address, the table filled on the first call.
Addr ScriptSdkRecord();
// The pools were rebuilt: old pool addresses stop naming objects, the record
// is refreshed and every loaded plug-in that holds it is given it again.
void SdkPoolsRebuilt();

// Writes entries into the table; the host functions take the C parameters
// the public header lists, so they are stored as stubs of any signature.
class SdkTableWriter {
 public:
  explicit SdkTableWriter(Addr table) : table_(table) {}
  template <class F>
  void Method(uint32_t offset, F* function) {
    StoreWord(table_ + offset, static_cast<Word>(Stub(reinterpret_cast<void*>(function))));
    StoreWord(table_ + offset + 4, 0);  // the object adjustment
  }
  template <class F>
  void Plain(uint32_t offset, F* function) {
    StoreWord(table_ + offset, static_cast<Word>(Stub(reinterpret_cast<void*>(function))));
  }

 private:
  static Addr Stub(void* function) {
    return NativeFunctions::Instance().Register(reinterpret_cast<BuiltinHandler>(function));
  }
  Addr table_;
};

void AddPlaneEntries(SdkTableWriter& table);
void AddDisplayEntries(SdkTableWriter& table);
void AddSoundEntries(SdkTableWriter& table);
void AddFileEntries(SdkTableWriter& table);
void AddMusicEntries(SdkTableWriter& table);
void AddHubEntries(SdkTableWriter& table);
void AddTimerEntries(SdkTableWriter& table);
void AddMemoryEntries(SdkTableWriter& table);

struct SdkPool {
  Addr pool = 0;
  int32_t count = 0;
};

// Planes: the pool's elements as 80-byte blocks of script memory, and the
// planes plug-ins create. Null for an address that names no live plane.
SdkPool SdkPlanePool();
void SdkRenewPlanePool();
CPlane* SdkPlane(Addr object);
CDirectDraw* SdkDisplay(Addr object);
Addr SdkDisplayAddress();


// Record words of the families that keep their objects themselves; the
// sound pool's elements are 32-byte blocks of script memory.
SdkPool SdkSoundPool();
Addr SdkMidiOutputAddress();
Addr SdkCdAddress();
Addr SdkKeyboardAddress();
Addr SdkJoystickAddress();
Addr SdkMidiInputAddress();

// A block of script memory that stands for one device of the process, made
// on first use and kept: the same device always has the same address.
Addr SdkDeviceBlock(int device);
enum SdkDevice : int { kSdkDisplay, kSdkDevices };

// An opaque non-zero token for a host object (surface, palette, device
// context); 0 for null.
uint32_t SdkHandle(const void* object);

// Script memory plug-ins hand to the engine: readable or writable for
// `length` bytes.
bool SdkReadable(Addr a, uint32_t length);
// A text in script memory, readable up to its terminator; null otherwise.
const char* SdkText(Addr a);
bool SdkWritable(Addr a, uint32_t length);

}  // namespace tv
