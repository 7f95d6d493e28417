// In-place effects on a plane's pixels: colour inversion and mosaic. The
// rectangle is clipped to the pixels first.
#pragma once

#include "graphics/surface.h"

namespace tv {

// Complements every pixel of r (all bytes of it, the top byte of 32-bit
// pixels included); applying it twice restores the pixels.
void InvertPixels(const PixelView& v, Rect r);
// Blocks of size x size from r's top-left corner, each filled with its own
// top-left pixel; blocks at the right and bottom edges are cut to r.
void MosaicPixels(const PixelView& v, Rect r, int size);

}  // namespace tv
