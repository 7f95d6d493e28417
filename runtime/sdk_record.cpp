/*
 * Builds, in script memory, the record and function table that plug-ins receive, and keeps the
 * record's words current. The first ScriptSdkRecord call allocates both blocks and fills the table
 * once from the families' Add functions; that call and the later ones then rewrite the record
 * through Refresh. SdkPoolsRebuilt renews the plane pool first, so the refreshed record already
 * carries the new address when it is sent again. The list of SdkOwned objects kept here lets
 * FreeSdkObjects empty each family's objects without knowing their types.
 */
#include "runtime/sdk_record.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "runtime/plugin_module.h"
#include "runtime/sdk_objects.h"

namespace tv {
namespace {

// Must equal kElement in sdk_table_planes.cpp: SdkPlane accepts pool addresses only at multiples
// of it, so element 2 is at pool + 160.
constexpr uint32_t kPlaneElement = 80;
constexpr uint32_t kSoundElement = 32;

struct Sdk {
  Addr record = 0;
  Addr table = 0;
};
// A record of 0 means nothing is built yet; both addresses are set together, once the table is
// full.
Sdk gSdk;

void FillTable(Addr table) {
  SdkTableWriter writer(table);
  AddPlaneEntries(writer);
  AddDisplayEntries(writer);
  AddSoundEntries(writer);
  AddFileEntries(writer);
  AddMusicEntries(writer);
  AddHubEntries(writer);
  AddTimerEntries(writer);
  AddMemoryEntries(writer);
}

// Needs gSdk.record to be set, since the offset is added to it unchecked.
void Put(uint32_t offset, uint32_t value) { StoreWord(gSdk.record + offset, static_cast<Word>(value)); }

void Refresh() {
  // Each pool's address and count come from one call, so they agree even when SdkPlanePool renews
  // its block during it.
  const SdkPool planes = SdkPlanePool();
  const SdkPool sounds = SdkSoundPool();
  Put(TV_SDK_FUNCTIONS, gSdk.table);
  Put(TV_SDK_PLANE_POOL, planes.pool);
  Put(TV_SDK_PLANE_COUNT, static_cast<uint32_t>(planes.count));
  Put(TV_SDK_PLANE_SIZE, kPlaneElement);
  Put(TV_SDK_SOUND_POOL, sounds.pool);
  Put(TV_SDK_SOUND_COUNT, static_cast<uint32_t>(sounds.count));
  Put(TV_SDK_SOUND_SIZE, kSoundElement);
  Put(TV_SDK_DISPLAY, SdkDisplayAddress());
  Put(TV_SDK_MIDI_OUTPUT, SdkMidiOutputAddress());
  Put(TV_SDK_CD, SdkCdAddress());
  Put(TV_SDK_KEYBOARD, SdkKeyboardAddress());
  Put(TV_SDK_JOYSTICK, SdkJoystickAddress());
  Put(TV_SDK_MIDI_INPUT, SdkMidiInputAddress());
}

// Never destroyed: the owners leave it as they go, in whatever order.
std::vector<SdkOwned*>& Owned() {
  static auto* owned = new std::vector<SdkOwned*>;
  return *owned;
}

}  // namespace

SdkOwned::SdkOwned() { Owned().push_back(this); }
SdkOwned::~SdkOwned() { std::erase(Owned(), this); }

void FreeSdkObjects() {
  // Clear empties an owner but leaves it registered, so the list keeps its length during the loop.
  for (SdkOwned* o : Owned()) o->Clear();
}

Addr ScriptSdkRecord() {
  if (gSdk.record == 0) {
    ScriptMemory& memory = ScriptMemory::Instance();
    Addr record = memory.Allocate(TV_SDK_RECORD_SIZE);
    Addr table = memory.Allocate(TV_SDK_TABLE_SIZE);
    // It is both blocks or neither: gSdk stays untouched on failure, so the next call tries again.
    if (record == 0 || table == 0) {
      memory.Free(record);
      memory.Free(table);
      return 0;
    }
    FillTable(table);
    gSdk = {record, table};
  }
  Refresh();
  return gSdk.record;
}

void SdkPoolsRebuilt() {
  // SdkPlanePool notices only a changed count, so a rebuild that ends with the same count has to
  // be renewed here.
  SdkRenewPlanePool();
  if (gSdk.record == 0) return;
  Refresh();
  ResendSdkRecord();
}

Addr SdkDeviceBlock(int device) {
  static std::array<Addr, kSdkDevices> blocks{};
  if (device < 0 || device >= kSdkDevices) return 0;
  // A failed allocation leaves 0 in the slot and is tried again on the next call.
  if (blocks[device] == 0) blocks[device] = ScriptMemory::Instance().Allocate(16);
  return blocks[device];
}

uint32_t SdkHandle(const void* object) {
  static std::unordered_map<const void*, uint32_t> handles;
  if (object == nullptr) return 0;
  // The new entry is already counted when its number is made, so the first object gets 0x80000001
  // and the second 0x80000002; a known object keeps its number.
  auto [it, added] = handles.try_emplace(object, 0);
  // Above every script address, so a handle is never taken for memory.
  if (added) it->second = 0x80000000u | static_cast<uint32_t>(handles.size());
  return it->second;
}

bool SdkReadable(Addr a, uint32_t length) { return ScriptMemory::Instance().IsReadable(a, length); }
const char* SdkText(Addr a) {
  auto text = ScriptMemory::Instance().ReadString(a);
  return text ? text->data() : nullptr;
}

bool SdkWritable(Addr a, uint32_t length) { return ScriptMemory::Instance().IsWritable(a, length); }

}  // namespace tv
