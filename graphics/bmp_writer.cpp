/*
 * Encodes a picture, supplied pixel by pixel through a callback, into an in-memory 24-bit BMP; one
 * row-size rule gives both the buffer's length and each row's place in it.
 */
#include "graphics/bmp_writer.h"

namespace tv {
namespace {

// Adding 3 before clearing the low two bits rounds up to a multiple of four: width 1 gives 6, cut
// to 4; width 4 gives 15, cut to 12.
uint64_t RowSize(uint32_t width) { return ((uint64_t(width) + 1) * 3) & ~uint64_t{3}; }

void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint64_t Bmp24Size(uint32_t width, uint32_t height) { return 54 + uint64_t(height) * RowSize(width); }

std::vector<uint8_t> EncodeBmp24(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& rgb) {
  const uint64_t row = RowSize(width);
  // The zero fill supplies the row padding and the header fields not set below.
  std::vector<uint8_t> out(static_cast<size_t>(Bmp24Size(width, height)), 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLe(out, 2, static_cast<uint32_t>(out.size()), 4);
  PutLe(out, 10, 54, 4);
  PutLe(out, 14, 40, 4);
  PutLe(out, 18, width, 4);
  PutLe(out, 22, height, 4);
  PutLe(out, 26, 1, 2);
  PutLe(out, 28, 24, 2);
  PutLe(out, 38, 3780, 4);  // 96 dots per inch
  PutLe(out, 42, 3780, 4);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* p = out.data() + 54 + (height - 1 - y) * row;
    for (uint32_t x = 0; x < width; ++x, p += 3) {
      uint32_t c = rgb(x, y);
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
    }
  }
  return out;
}

}  // namespace tv
