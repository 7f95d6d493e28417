// BMP files made by tests: any bit count, compression, colour table and
// pixel bytes, so that loading can be checked against known pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tv::testing {

struct BmpSpec {
  int32_t width = 1, height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> colors;  // colour table as 0x00RRGGBB
  std::vector<uint32_t> masks;   // bit fields (red, green, blue) after the header
  std::vector<uint8_t> pixels;   // the pixel data as stored in the file
  uint32_t colorsUsed = 0;
};

std::vector<uint8_t> MakeBmp(const BmpSpec& spec);

// Bottom-up, padded rows of `bits` per pixel from a function of (x, y) that
// gives the stored value (an index, a 16-bit word, 0x00RRGGBB for 24 and 32).
std::vector<uint8_t> PackRows(int32_t width, int32_t height, int bits, const std::function<uint32_t(int, int)>& value);

// A 24-bit picture from a function of (x, y) giving 0x00RRGGBB.
std::vector<uint8_t> Bmp24(int32_t width, int32_t height, const std::function<uint32_t(int, int)>& color);

}  // namespace tv::testing
