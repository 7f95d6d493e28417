// The sprintf formatter over any format and any argument words: it never
// reads outside script memory and never gives more than its limit.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "language/script_memory.h"
#include "runtime/script_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tv;
  static ScriptMemory& memory = ScriptMemory::Instance();
  static const Addr text = [] {
    Addr a = memory.Allocate(64);
    std::memcpy(HostPtr(a), "text\x82\xA0", 7);
    return a;
  }();
  static const Addr unterminated = [] {  // a page of text without a terminator
    Addr a = memory.Allocate(ScriptMemory::kPageSize);
    std::memset(HostPtr(a), 'u', ScriptMemory::kPageSize);
    return a;
  }();

  // Eight argument words first, then the format.
  constexpr size_t kWords = 8;
  const Addr args = memory.Allocate(4 * kWords);
  for (size_t i = 0; i < kWords; ++i) {
    uint32_t w = 0;
    if (4 * i + 4 <= size) std::memcpy(&w, data + 4 * i, 4);
    switch (w & 3) {
      case 0: w = text + (w >> 2) % 8; break;
      case 1: w = unterminated + (w >> 2) % ScriptMemory::kPageSize; break;
      default: break;  // a number, or a wild address
    }
    StoreWord(args + 4 * static_cast<uint32_t>(i), static_cast<Word>(w));
  }
  const size_t skip = std::min(size, 4 * kWords);
  std::string_view format(reinterpret_cast<const char*>(data) + skip, size - skip);

  const size_t limit = 1023;
  std::string out = FormatScriptText(format, ScriptArgs(static_cast<int32_t*>(HostPtr(args))), 0, limit);
  if (out.size() > limit) std::abort();
  memory.Free(args);
  return 0;
}
