#include "tools/demo_pictures/image.h"

#include <algorithm>

namespace demo {
namespace {

void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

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
        Mix(x, y, colour, alpha);
      }
    }
  }
}

void Image::VerticalGradient(int y, int h, uint32_t top, uint32_t bottom) {
  for (int j = 0; j < h; ++j) FillRect(0, y + j, width_, 1, Lerp(top, bottom, h > 1 ? 256 * j / (h - 1) : 0));
}

void Image::Draw(const Image& sprite, int x, int y) {
  for (int j = 0; j < sprite.Height(); ++j) {
    for (int i = 0; i < sprite.Width(); ++i) Set(x + i, y + j, sprite.At(i, j));
  }
}

std::vector<uint8_t> Image::Bmp() const {
  size_t row = (static_cast<size_t>(width_) * 3 + 3) / 4 * 4;
  size_t size = 54 + row * static_cast<size_t>(height_);
  std::vector<uint8_t> out(size, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLe(out, 2, static_cast<uint32_t>(size), 4);
  PutLe(out, 10, 54, 4);
  PutLe(out, 14, 40, 4);
  PutLe(out, 18, static_cast<uint32_t>(width_), 4);
  PutLe(out, 22, static_cast<uint32_t>(height_), 4);
  PutLe(out, 26, 1, 2);
  PutLe(out, 28, 24, 2);
  PutLe(out, 38, 3780, 4);
  PutLe(out, 42, 3780, 4);
  for (int y = 0; y < height_; ++y) {
    uint8_t* p = out.data() + 54 + row * static_cast<size_t>(height_ - 1 - y);
    for (int x = 0; x < width_; ++x, p += 3) {
      uint32_t c = At(x, y);
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return out;
}

}  // namespace demo
