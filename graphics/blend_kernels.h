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

// A blend made ready once for a format, its weights and key, then applied
// row by row: d[i] = blend(s[i], d[i]) for n pixels; source pixels equal to
// the key (when given) are left out. Formats other than 16, 24 and 32 bits
// draw nothing.
class RowBlender {
 public:
  RowBlender(const PixelFormat& f, const BlendWeights& w, const uint32_t* key);
  void Blend(uint8_t* d, const uint8_t* s, int n) const;

  // Weights laid out for the vector loops.
  struct Lanes {
    alignas(32) uint16_t sourceEven[16], sourceOdd[16], destEven[16], destOdd[16];
    uint16_t shift[3], mask[3], source[3], dest[3];
  };

 private:
  enum class Path : uint8_t { kNone, kBytes32, kWords16, kBytes24, kGeneric };
  Path path_ = Path::kNone;
  PixelFormat format_;
  BlendWeights weights_;
  bool keyed_ = false;
  uint32_t key_ = 0, keyMask_ = 0;
  Lanes lanes_{};
};

inline void BlendRow(const PixelFormat& f, uint8_t* d, const uint8_t* s, int n, const BlendWeights& w,
                     const uint32_t* key) {
  RowBlender(f, w, key).Blend(d, s, n);
}

// Every pixel of a row multiplied by b / 256 per channel (16 and 32 bits;
// the top byte of 32-bit pixels becomes 0): the blend of a pixel with itself
// weighted b and 0. 24-bit rows use BrightnessTable.
inline RowBlender Brightener(const PixelFormat& f, int32_t b) { return RowBlender(f, {{b, b, b, 0, 0, 0}}, nullptr); }
inline void BrightenRow(const PixelFormat& f, uint8_t* row, int n, int32_t b) {
  if (f.bits == 16 || f.bits == 32) Brightener(f, b).Blend(row, row, n);
}
struct BrightnessTable {
  explicit BrightnessTable(int32_t b);
  uint8_t t[256];
};
void BrightenBytes(const BrightnessTable& table, uint8_t* bytes, int n);

}  // namespace tv
