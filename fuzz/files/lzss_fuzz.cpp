// The expander on any code, into a buffer of exactly the size asked (so an
// overrun is caught), and the compressor's code expanding to its input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t outSize = uint32_t(data[0]) | uint32_t(data[1]) << 8;
  std::span<const uint8_t> code(data + 2, size - 2);
  std::vector<uint8_t> out(outSize);
  std::vector<uint8_t> exact(code.begin(), code.end());  // nothing behind it to read by mistake
  tv::LzssExpand(exact, out.data(), outSize);

  std::vector<uint8_t> packed = tv::LzssCompress(code);
  std::vector<uint8_t> back(code.size());
  if (!tv::LzssExpand(packed, back.data(), static_cast<uint32_t>(back.size())) ||
      (!code.empty() && std::memcmp(back.data(), code.data(), code.size()) != 0))
    __builtin_trap();
  return 0;
}
