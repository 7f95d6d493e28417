// A drawing context on a surface, as the drawing layer gives one: pixels
// read and painted as RGB colours (r + 256 g + 65536 b), colours matched to
// the surface's format, and on 8-bit surfaces to the nearest colour of the
// palette the context was made with. Text drawing builds on it.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/surface.h"

namespace tv {

// What GetPixel answers outside the surface.
constexpr uint32_t kInvalidColor = 0xFFFFFFFF;

class DeviceContext {
 public:
  // `colors`: for 8-bit surfaces, the 256 colours (0x00RRGGBB) the indices
  // stand for; ignored for other formats.
  DeviceContext(SurfacePtr surface, const uint32_t* colors);

  Surface& Target() const { return *surface_; }
  const SurfacePtr& TargetPtr() const { return surface_; }
  PixelView Pixels() const { return surface_->View(); }

  uint32_t GetPixel(int x, int y) const;
  // Paints one pixel; the colour actually set, or kInvalidColor outside.
  uint32_t SetPixel(int x, int y, uint32_t rgb);

  // The raw pixel value painting `rgb` produces, and the colour of a raw value.
  uint32_t Match(uint32_t rgb) const;
  uint32_t ColorOf(uint32_t raw) const;

 private:
  SurfacePtr surface_;
  std::array<uint32_t, 256> colors_{};
  // Nearest palette index of recent colours (8-bit only).
  mutable std::array<uint32_t, 1024> cacheKey_;
  mutable std::array<uint8_t, 1024> cacheIndex_{};
};

}  // namespace tv
