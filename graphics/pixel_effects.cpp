/*
 * Inverts or coarsens a rectangle of pixels directly in the view's memory. Both functions return
 * without writing when the clipped rectangle is empty or a pixel is not 1 to 4 bytes wide. The
 * caller keeps the pixels locked meanwhile.
 */
#include "graphics/pixel_effects.h"

#include <algorithm>
#include <cstring>

namespace tv {

void InvertPixels(const PixelView& v, Rect r) {
  r = ClipTo(r, v.width, v.height);
  if (r.Empty()) return;
  int bpp = v.format.BytesPerPixel();
  if (bpp < 1 || bpp > 4) return;
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = v.At(r.left, y);
    for (int i = 0, n = r.Width() * bpp; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
  }
}

void MosaicPixels(const PixelView& v, Rect r, int size) {
  r = ClipTo(r, v.width, v.height);
  int bpp = v.format.BytesPerPixel();
  if (r.Empty() || size < 1 || bpp < 1 || bpp > 4) return;
  // Steps by the cut block height, so by ends exactly at r.bottom and a huge size cannot overflow
  // it: 10 rows with size 4 go 4, 4, 2.
  for (int by = r.top; by < r.bottom; by += std::min(size, r.bottom - by)) {
    int bh = std::min(size, r.bottom - by);
    for (int bx = r.left; bx < r.right; bx += std::min(size, r.right - bx)) {
      int bw = std::min(size, r.right - bx);
      uint8_t pixel[4];
      std::memcpy(pixel, v.At(bx, by), static_cast<size_t>(bpp));
      for (int y = by; y < by + bh; ++y) {
        uint8_t* p = v.At(bx, y);
        for (int x = 0; x < bw; ++x, p += bpp) std::memcpy(p, pixel, static_cast<size_t>(bpp));
      }
    }
  }
}

}  // namespace tv
