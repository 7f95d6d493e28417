/*
 * Checks the headers of a BMP held in memory, then unpacks its padded BGR rows into a top-down
 * array of packed pixels.
 */
#include "tests/support/bmp_image.h"

#include <cstdlib>

namespace tv::test {
namespace {

// Assembles the bytes by hand, so neither alignment nor host byte order matters. The caller checks
// the bounds.
uint32_t U32(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return uint32_t(static_cast<unsigned char>(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

}  // namespace

std::optional<BmpImage> ParseBmp24(std::string_view b) {
  if (b.size() < 54 || b.substr(0, 2) != "BM") return std::nullopt;
  uint32_t offset = U32(b, 10);
  int32_t width = int32_t(U32(b, 18)), height = int32_t(U32(b, 22));
  uint16_t bits = uint16_t(U32(b, 28) & 0xFFFF);
  if (bits != 24 || U32(b, 30) != 0 || width <= 0 || height == 0) return std::nullopt;
  bool bottomUp = height > 0;
  int rows = std::abs(height);
  // Rows are padded to 4 bytes: width 5 needs 15 and takes 16.
  size_t rowSize = (size_t(width) * 3 + 3) / 4 * 4;
  if (offset + rowSize * rows > b.size()) return std::nullopt;
  BmpImage image;
  image.width = width;
  image.height = rows;
  image.pixels.resize(size_t(width) * rows);
  for (int y = 0; y < rows; ++y) {
    // A positive height stores the bottom row first, so with 3 rows y = 0 reads stored row 2.
    size_t row = offset + rowSize * size_t(bottomUp ? rows - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(b.data() + row + 3 * size_t(x));
      image.pixels[size_t(y) * width + x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  }
  return image;
}

}  // namespace tv::test
