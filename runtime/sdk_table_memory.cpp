// Script memory for plug-ins: what they hand to the engine (rectangles,
// texts, hub objects) needs a 32-bit address. Only blocks given out here can
// be freed here, so a plug-in cannot free the engine's own memory.
#include <set>

#include "runtime/sdk_objects.h"
#include "runtime/sdk_record.h"

namespace tv {
namespace {

class Blocks : public SdkOwned {
 public:
  ~Blocks() override { Clear(); }
  Addr Allocate(uint32_t bytes) {
    Addr a = ScriptMemory::Instance().Allocate(bytes == 0 ? 1 : bytes);
    if (a != 0) blocks_.insert(a);
    return a;
  }
  bool Free(Addr block) {
    if (blocks_.erase(block) == 0) return false;
    ScriptMemory::Instance().Free(block);
    return true;
  }
  void Clear() override {
    while (!blocks_.empty()) Free(*blocks_.begin());
  }

 private:
  std::set<Addr> blocks_;
};

Blocks& Given() {
  static Blocks blocks;
  return blocks;
}

uint32_t Allocate(uint32_t bytes) { return Given().Allocate(bytes); }
int32_t Free(Addr block) { return Given().Free(block) ? 0 : 1; }
int32_t IsReadable(Addr a, uint32_t bytes) { return SdkReadable(a, bytes) ? 1 : 0; }
int32_t IsWritable(Addr a, uint32_t bytes) { return SdkWritable(a, bytes) ? 1 : 0; }

}  // namespace

void AddMemoryEntries(SdkTableWriter& t) {
  t.Plain(TV_SDK_ALLOCATE, Allocate);
  t.Plain(TV_SDK_FREE, Free);
  t.Plain(TV_SDK_IS_READABLE, IsReadable);
  t.Plain(TV_SDK_IS_WRITABLE, IsWritable);
}

}  // namespace tv
