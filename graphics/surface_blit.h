// Copies between surfaces and colour fills, as the surface provider offers
// them: a rectangle that is empty or reaches outside its surface makes the
// call fail without drawing, and so does a lost surface.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

namespace tv {

// Source rectangle `s` of `src` to (x, y) of `dst`; `keyed` leaves out the
// pixels equal to the source's colour key (a source without key is copied
// whole).
int32_t BltFast(Surface& dst, int32_t x, int32_t y, Surface& src, const Rect& s, bool keyed);
// Source rectangle `s` stretched onto destination rectangle `d`.
int32_t StretchBlt(Surface& dst, const Rect& d, Surface& src, const Rect& s, bool keyed);
// Fills `r` (or the whole surface when null) with a raw value.
int32_t FillRect(Surface& dst, const Rect* r, uint32_t value);

// True when r is non-empty and lies inside a surface of w x h.
inline bool Inside(const Rect& r, int32_t w, int32_t h) {
  return !r.Empty() && r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h;
}

}  // namespace tv
