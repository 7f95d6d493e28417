/*
 * Draws shapes into a row-by-row pixel array and encodes it as a BMP. The shapes reach the array
 * through Set and Mix, which do the clipping, so they need no bounds checks of their own.
 */
#include "tools/demo_pictures/image.h"

#include <algorithm>

#include "graphics/bmp_writer.h"

namespace demo {

// At t = 0 this gives a and at 256 exactly b. Signed channels let a value fall: from 200 to 100 at
// t = 64 is 200 - 25 = 175.
uint32_t Lerp(uint32_t a, uint32_t b, int t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int ca = static_cast<int>(a >> shift & 255), cb = static_cast<int>(b >> shift & 255);
    out |= static_cast<uint32_t>(ca + (cb - ca) * t / 256) << shift;
  }
  return out;
}

Image::Image(int width, int height, uint32_t colour)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, colour) {}

void Image::Set(int x, int y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[Index(x, y)] = colour;
}

void Image::Mix(int x, int y, uint32_t colour, int alpha) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) {
    pixels_[Index(x, y)] = Lerp(pixels_[Index(x, y)], colour, std::clamp(alpha, 0, 256));
  }
}

void Image::FillRect(int x, int y, int w, int h, uint32_t colour) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) Set(i, j, colour);
  }
}

void Image::Disc(int cx, int cy, int r, uint32_t colour, int soft) {
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 > r * r) continue;
      int inner = r - soft;
      if (soft == 0 || d2 <= inner * inner) {
        Set(x, y, colour);
      } else {
        // Linear fall-off over the soft rim, by squared distance.
        int alpha = 256 * (r * r - d2) / (r * r - inner * inner);
        // With r 10 and soft 2 the rim covers squared distances from 64 to 100; at 82 alpha is 256
        // * 18 / 36 = 128, half and half.
        Mix(x, y, colour, alpha);
      }
    }
  }
}

void Image::VerticalGradient(int y, int h, uint32_t top, uint32_t bottom) {
  // Dividing by h - 1 gives the last row exactly the bottom colour; a single row takes the top
  // colour and avoids a division by zero.
  for (int j = 0; j < h; ++j) FillRect(0, y + j, width_, 1, Lerp(top, bottom, h > 1 ? 256 * j / (h - 1) : 0));
}

void Image::Draw(const Image& sprite, int x, int y) {
  for (int j = 0; j < sprite.Height(); ++j) {
    // Copies each sprite pixel, with no colour treated as transparent.
    for (int i = 0; i < sprite.Width(); ++i) Set(x + i, y + j, sprite.At(i, j));
  }
}

std::vector<uint8_t> Image::Bmp() const {
  // Pixels here are 0x00RRGGBB; the writer takes the system's r + 256 g + 65536 b.
  return tv::EncodeBmp24(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), [&](uint32_t x, uint32_t y) {
    uint32_t c = At(static_cast<int>(x), static_cast<int>(y));
    // Swaps red and blue: 0x112233 becomes 0x332211.
    return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
  });
}

}  // namespace demo
