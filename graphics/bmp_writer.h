// The one 24-bit BMP the system writes: a 54-byte header, rows bottom-up,
// each padded to four bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tv {

// `rgb(x, y)` gives each pixel as r + 256 g + 65536 b.
std::vector<uint8_t> EncodeBmp24(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t x, uint32_t y)>& rgb);
// The file size such a picture takes.
uint64_t Bmp24Size(uint32_t width, uint32_t height);

}  // namespace tv
