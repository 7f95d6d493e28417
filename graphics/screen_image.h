// A finished screen surface as the platform shows it: its pixels in the
// screen's format and, for 8-bit screens, the colours of its palette.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/pixel_format.h"

namespace tv {

struct ScreenImage {
  const uint8_t* pixels = nullptr;
  int32_t pitch = 0;  // bytes from one row to the next
  int32_t width = 0, height = 0;
  PixelFormat format;
  // 8-bit screens: the 256 colours the palette shows, as 0x00RRGGBB.
  const uint32_t* palette = nullptr;
};

// Converts the image to 32-bit 0x00RRGGBB pixels (the layout of a streaming
// texture in "RGB888"), `outPitch` bytes from one output row to the next.
void ConvertToXrgb(const ScreenImage& image, uint32_t* out, size_t outPitch);

}  // namespace tv
