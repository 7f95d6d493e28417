// A picture being drawn: 24-bit colours (0xRRGGBB), top row first, and the
// few shapes the demo's pictures are made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

class Image {
 public:
  Image(int width, int height, uint32_t colour);

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t At(int x, int y) const { return pixels_[Index(x, y)]; }
  // Points outside the picture are left out, so shapes may cross its edges.
  void Set(int x, int y, uint32_t colour);
  // `alpha` of 256 paints the colour; less mixes it with what is there.
  void Mix(int x, int y, uint32_t colour, int alpha);

  void FillRect(int x, int y, int w, int h, uint32_t colour);
  // A disc of radius r around (cx, cy), fading out over its outer `soft` pixels.
  void Disc(int cx, int cy, int r, uint32_t colour, int soft = 0);
  // Rows from `top` to `bottom` colour, from y to y + h.
  void VerticalGradient(int y, int h, uint32_t top, uint32_t bottom);
  void Draw(const Image& sprite, int x, int y);

  // The picture as an uncompressed 24-bit BMP file, bottom row first.
  std::vector<uint8_t> Bmp() const;

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  int width_, height_;
  std::vector<uint32_t> pixels_;
};

// Colours mixed channel by channel: t of 256 parts of b, the rest a.
uint32_t Lerp(uint32_t a, uint32_t b, int t);

}  // namespace demo
