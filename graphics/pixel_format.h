// Pixel formats of screen surfaces and the conversion between RGB colours
// (r + 256 g + 65536 b) and raw pixel values. The same conversion serves
// picture loading, painting through a device context and colour matching,
// so a key matched from a colour equals the pixels loaded in that colour.
#pragma once

#include <cstdint>

namespace tv {

struct PixelFormat {
  int bits = 0;  // 8 (palette index), 16, 24 or 32
  uint32_t red = 0, green = 0, blue = 0;

  // The format of a screen of the given depth: 8 palettized, 16 as 5-6-5,
  // 24 with blue in the lowest byte, 32 the same with a free top byte.
  static PixelFormat ForDepth(int depth);

  int BytesPerPixel() const { return (bits + 7) / 8; }
  uint32_t ColorMask() const { return red | green | blue; }
  bool Palettized() const { return bits == 8; }
  bool operator==(const PixelFormat&) const = default;
};

// One colour channel of a format: the bits under a mask.
struct Channel {
  int shift = 0;  // position of the mask's lowest bit
  int width = 0;  // number of bits
  static Channel Of(uint32_t mask);
  uint32_t Get(uint32_t pixel) const { return width == 0 ? 0 : (pixel >> shift) & ((1u << width) - 1); }
  // An 8-bit component scaled to this channel's width and back; widening
  // repeats the high bits, so white stays white and narrowing inverts it.
  uint32_t FromByte(uint32_t c) const;
  uint32_t ToByte(uint32_t v) const;
};

inline uint32_t RgbRed(uint32_t rgb) { return rgb & 0xFF; }
inline uint32_t RgbGreen(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
inline uint32_t RgbBlue(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
inline uint32_t MakeRgb(uint32_t r, uint32_t g, uint32_t b) { return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16; }

// The raw value of an RGB colour in a direct-colour format (16, 24, 32 bits).
uint32_t RawFromRgb(const PixelFormat& format, uint32_t rgb);
// The RGB colour of a raw value of a direct-colour format.
uint32_t RgbFromRaw(const PixelFormat& format, uint32_t raw);

}  // namespace tv
