/*
 * Translates between RGB colours and a surface's raw pixel values. The pixel methods check bounds
 * first, then copy just the bytes one pixel has. On palettized surfaces, colour matching goes
 * through a small cache of earlier answers.
 */
#include "graphics/device_context.h"

#include <cstring>

#include "graphics/palette.h"

namespace tv {

DeviceContext::DeviceContext(SurfacePtr surface, const uint32_t* colors) : surface_(std::move(surface)) {
  if (colors != nullptr) std::memcpy(colors_.data(), colors, sizeof colors_);
  // Match looks up 24-bit colours only, so none equals this value and every slot starts as a miss.
  cacheKey_.fill(kInvalidColor);
}

uint32_t DeviceContext::Match(uint32_t rgb) const {
  rgb &= 0xFFFFFF;
  const PixelFormat& f = surface_->Format();
  if (!f.Palettized()) return RawFromRgb(f, rgb);
  // Higher bits are folded into the low ten to spread colours over the slots; two colours sharing
  // a slot replace each other.
  size_t slot = (rgb ^ (rgb >> 10) ^ (rgb >> 20)) & 1023;
  if (cacheKey_[slot] != rgb) {
    cacheKey_[slot] = rgb;
    cacheIndex_[slot] = static_cast<uint8_t>(NearestIndex(colors_.data(), rgb));
  }
  return cacheIndex_[slot];
}

uint32_t DeviceContext::ColorOf(uint32_t raw) const {
  const PixelFormat& f = surface_->Format();
  if (!f.Palettized()) return RgbFromRaw(f, raw);
  uint32_t c = colors_[raw & 0xFF];
  return MakeRgb(c >> 16, c >> 8, c);
}

uint32_t DeviceContext::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->Width() || y >= surface_->Height()) return kInvalidColor;
  PixelView v = surface_->View();
  uint32_t raw = 0;
  std::memcpy(&raw, v.At(x, y), static_cast<size_t>(v.format.BytesPerPixel()));
  return ColorOf(raw);
}

uint32_t DeviceContext::SetPixel(int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= surface_->Width() || y >= surface_->Height()) return kInvalidColor;
  PixelView v = surface_->View();
  uint32_t raw = Match(rgb);
  std::memcpy(v.At(x, y), &raw, static_cast<size_t>(v.format.BytesPerPixel()));
  return ColorOf(raw);
}

}  // namespace tv
