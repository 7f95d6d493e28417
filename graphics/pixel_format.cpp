/*
 * Converts between 8-bit colour components and raw pixels laid out by bit masks. Channel::Of
 * reduces a mask to a shift and a width, FromByte and ToByte scale one component, and the two
 * outer functions join or split three channels.
 */
#include "graphics/pixel_format.h"

#include <bit>

namespace tv {

PixelFormat PixelFormat::ForDepth(int depth) {
  switch (depth) {
    case 8: return {8, 0, 0, 0};
    case 15: return {16, 0x7C00, 0x03E0, 0x001F};
    case 16: return {16, 0xF800, 0x07E0, 0x001F};
    case 24: return {24, 0xFF0000, 0x00FF00, 0x0000FF};
    default: return {32, 0xFF0000, 0x00FF00, 0x0000FF};
  }
}

Channel Channel::Of(uint32_t mask) {
  if (mask == 0) return {};
  // Expects a mask of adjoining bits: 0x07E0 gives shift 5 and width 6.
  int shift = std::countr_zero(mask);
  return {shift, static_cast<int>(std::bit_width(mask >> shift))};
}

uint32_t Channel::FromByte(uint32_t c) const {
  if (width >= 8) return c << (width - 8);
  return c >> (8 - width);
}

uint32_t Channel::ToByte(uint32_t v) const {
  if (width == 0) return 0;
  if (width >= 8) return v >> (width - 8);
  uint32_t out = v << (8 - width);
  // Fills the low bits with copies of the high ones: 5-bit 10110 becomes 10110000, then 10110101,
  // so 22 widens to 181.
  for (int filled = width; filled < 8; filled += width) out |= out >> width;
  return out & 0xFF;
}

uint32_t RawFromRgb(const PixelFormat& f, uint32_t rgb) {
  Channel r = Channel::Of(f.red), g = Channel::Of(f.green), b = Channel::Of(f.blue);
  return (r.FromByte(RgbRed(rgb)) << r.shift | g.FromByte(RgbGreen(rgb)) << g.shift |
          b.FromByte(RgbBlue(rgb)) << b.shift) & f.ColorMask();
}

uint32_t RgbFromRaw(const PixelFormat& f, uint32_t raw) {
  Channel r = Channel::Of(f.red), g = Channel::Of(f.green), b = Channel::Of(f.blue);
  return MakeRgb(r.ToByte(r.Get(raw)), g.ToByte(g.Get(raw)), b.ToByte(b.Get(raw)));
}

}  // namespace tv
