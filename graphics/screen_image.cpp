/*
 * Turns a finished screen image of 8, 16, 24 or 32 bits into 32-bit pixels with red in the high
 * colour byte. Each row is found from its own pitch, source and output apart, and the depth then
 * picks the loop. Common layouts are converted or copied directly, while others go through the
 * slower mask-based helper.
 */
#include "graphics/screen_image.h"

#include <cstring>

namespace tv {
namespace {

constexpr PixelFormat kXrgb{32, 0xFF0000, 0x00FF00, 0x0000FF};

uint32_t ToXrgb(const PixelFormat& f, uint32_t raw) {
  uint32_t rgb = RgbFromRaw(f, raw);  // r + 256 g + 65536 b
  // The helper's value has red in its lowest byte, so red and blue change places here.
  return RgbRed(rgb) << 16 | RgbGreen(rgb) << 8 | RgbBlue(rgb);
}

}  // namespace

void ConvertToXrgb(const ScreenImage& image, uint32_t* out, size_t outPitch) {
  const PixelFormat& f = image.format;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.pixels + static_cast<ptrdiff_t>(y) * image.pitch;
    auto* dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + y * outPitch);
    int w = image.width;
    switch (f.bits) {
      case 8:
        // An 8-bit image without a palette comes out black.
        for (int x = 0; x < w; ++x) dst[x] = image.palette != nullptr ? image.palette[src[x]] : 0;
        break;
      case 16:
        if (f == PixelFormat::ForDepth(16)) {
          for (int x = 0; x < w; ++x) {
            uint32_t p = static_cast<uint32_t>(src[2 * x] | src[2 * x + 1] << 8);
            uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            // The top bits are repeated below so that full intensity stays full: 31 becomes 248 |
            // 7 = 255, and 0 stays 0.
            dst[x] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
          }
        } else {
          for (int x = 0; x < w; ++x) dst[x] = ToXrgb(f, static_cast<uint32_t>(src[2 * x] | src[2 * x + 1] << 8));
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) {
          uint32_t p = static_cast<uint32_t>(src[3 * x] | src[3 * x + 1] << 8 | src[3 * x + 2] << 16);
          dst[x] = f.red == kXrgb.red && f.blue == kXrgb.blue ? p : ToXrgb(f, p);
        }
        break;
      case 32:
        if (f.red == kXrgb.red && f.green == kXrgb.green && f.blue == kXrgb.blue) {
          std::memcpy(dst, src, static_cast<size_t>(w) * 4);
        } else {
          for (int x = 0; x < w; ++x) {
            uint32_t p;
            // Copying the bytes avoids relying on the source being aligned for 32-bit reads.
            std::memcpy(&p, src + 4 * x, 4);
            dst[x] = ToXrgb(f, p);
          }
        }
        break;
      default:
        // Any other depth gives black rows rather than leaving old output.
        std::memset(dst, 0, static_cast<size_t>(w) * 4);
    }
  }
}

}  // namespace tv
