// Reading the 24-bit BMP snapshots a game saves, for checking pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tv::test {

struct BmpImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// An uncompressed 24-bit BMP (bottom-up or top-down); nullopt for anything else.
std::optional<BmpImage> ParseBmp24(std::string_view bytes);

}  // namespace tv::test
