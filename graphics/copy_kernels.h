// The row loops behind copies, stretched copies and colour fills. Callers
// have checked every rectangle against both surfaces; these only move pixels.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

namespace tv {

// w x h pixels from (sx, sy) of src to (dx, dy) of dst; both of one format.
void CopyPixels(const PixelView& dst, int dx, int dy, const PixelView& src, int sx, int sy, int w, int h);
// The same, leaving out source pixels equal to `key` (compared over the
// pixel's own bytes).
void CopyPixelsKeyed(const PixelView& dst, int dx, int dy, const PixelView& src, int sx, int sy, int w,
                     int h, uint32_t key);
// Nearest-pixel stretch of source rectangle s onto destination rectangle d
// (pixel centres map onto pixel centres); optionally keyed.
void StretchPixels(const PixelView& dst, const Rect& d, const PixelView& src, const Rect& s,
                   const uint32_t* key);
void FillPixels(const PixelView& dst, const Rect& r, uint32_t value);

}  // namespace tv
