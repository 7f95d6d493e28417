/*
 * Builds BMP files byte by byte in memory. Bmp24 lets PackRows lay out the pixel rows and hands
 * them to MakeBmp, which puts headers, masks and colour table in front of pixel bytes it copies as
 * they are. MakeBmp does not check that size, bit count and pixel bytes agree, so a spec may
 * describe a file that contradicts itself.
 */
#include "tests/graphics/bmp_builder.h"

#include <algorithm>
#include <cstddef>

namespace tv::testing {
namespace {
// Stores the low bytes of v, least significant first; out must already be large enough.
void Put(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
  // The two headers take 14 + 40 bytes; three masks move the colour table from 54 to 66.
  size_t tableAt = 54 + 4 * s.masks.size();
  size_t dataAt = tableAt + 4 * s.colors.size();
  std::vector<uint8_t> out(dataAt + s.pixels.size(), 0);
  out[0] = 'B';
  out[1] = 'M';
  Put(out, 2, static_cast<uint32_t>(out.size()), 4);
  Put(out, 10, static_cast<uint32_t>(dataAt), 4);
  Put(out, 14, 40, 4);
  Put(out, 18, static_cast<uint32_t>(s.width), 4);
  Put(out, 22, static_cast<uint32_t>(s.height), 4);
  Put(out, 26, 1, 2);
  Put(out, 28, s.bits, 2);
  Put(out, 30, s.compression, 4);
  Put(out, 46, s.colorsUsed, 4);
  for (size_t i = 0; i < s.masks.size(); ++i) Put(out, 54 + 4 * i, s.masks[i], 4);
  for (size_t i = 0; i < s.colors.size(); ++i) Put(out, tableAt + 4 * i, s.colors[i], 4);
  std::copy(s.pixels.begin(), s.pixels.end(), out.begin() + static_cast<ptrdiff_t>(dataAt));
  return out;
}

std::vector<uint8_t> PackRows(int32_t width, int32_t height, int bits, const std::function<uint32_t(int, int)>& value) {
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, giving 12 bytes.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  std::vector<uint8_t> out(stride * static_cast<size_t>(height), 0);
  for (int r = 0; r < height; ++r) {
    int y = height - 1 - r;
    uint8_t* row = out.data() + stride * static_cast<size_t>(r);
    for (int x = 0; x < width; ++x) {
      uint32_t v = value(x, y);
      switch (bits) {
        // The leftmost pixel takes the highest bits; the OR relies on the zeroed buffer.
        case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        default:
          for (int b = 0; b < bits / 8; ++b) row[x * bits / 8 + b] = static_cast<uint8_t>(v >> (8 * b));
      }
    }
  }
  return out;
}

std::vector<uint8_t> Bmp24(int32_t width, int32_t height, const std::function<uint32_t(int, int)>& color) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  s.pixels = PackRows(width, height, 24, color);
  return MakeBmp(s);
}

}  // namespace tv::testing
