// The weighted blend of source and destination pixels and the brightness
// pass, with the exact arithmetic of each format: for 16 and 32 bits every
// channel becomes the bits 8.. of (cs * ws + cd * wd), so sums above the
// channel's range wrap instead of saturating, and bits outside the three
// masks become 0; 24-bit pixels are blended byte by byte by position.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/pixel_format.h"

namespace tv {

// Source red, green, blue, destination red, green, blue; 256 is full.
struct BlendWeights {
  int32_t w[6] = {256, 256, 256, 0, 0, 0};
};

// True for the formats a blend draws in (16, 24 and 32 bits).
inline bool Blendable(const PixelFormat& f) { return f.bits == 16 || f.bits == 24 || f.bits == 32; }

// One pixel by the formula, or nothing when the key leaves it out. The
// reference the row loops agree with.
std::optional<uint32_t> BlendPixel(const PixelFormat& f, uint32_t s, uint32_t d, const BlendWeights& w,
                                   const uint32_t* key);

// d[i] = blend(s[i], d[i]) for n pixels of format f (16, 24 or 32 bits);
// source pixels equal to *key (when given) are left out.
void BlendRow(const PixelFormat& f, uint8_t* d, const uint8_t* s, int n, const BlendWeights& w,
              const uint32_t* key);

// Every pixel of a row multiplied by b / 256 per channel (16 and 32 bits;
// the top byte of 32-bit pixels becomes 0). 24-bit rows use BrightnessTable.
void BrightenRow(const PixelFormat& f, uint8_t* row, int n, int32_t b);
struct BrightnessTable {
  explicit BrightnessTable(int32_t b);
  uint8_t t[256];
};
void BrightenBytes(const BrightnessTable& table, uint8_t* bytes, int n);

}  // namespace tv
