/*
 * Checks surface copies and fills, then hands them to the pixel kernels. All checks come before
 * the first write, so a refused call leaves the destination untouched. Copies move raw pixel
 * values without conversion, which is why both surfaces must share one format.
 */
#include "graphics/surface_blit.h"

#include <cstdint>

#include "graphics/copy_kernels.h"

namespace tv {
namespace {

// Mask of the bits a pixel occupies, 0xFFFF for 16 bits; 32 is handled apart because shifting a
// 32-bit value by 32 is undefined.
uint32_t PixelBits(const PixelFormat& f) { return f.bits >= 32 ? 0xFFFFFFFFu : (1u << f.bits) - 1; }

int32_t CheckPair(Surface& dst, Surface& src) {
  if (dst.IsLost() || src.IsLost()) return kSurfaceLost;
  if (!(dst.Format() == src.Format())) return kSurfaceInvalidParams;
  return kSurfaceOk;
}

}  // namespace

int32_t BltFast(Surface& dst, int32_t x, int32_t y, Surface& src, const Rect& s, bool keyed) {
  if (int32_t r = CheckPair(dst, src); r != kSurfaceOk) return r;
  if (!Inside(s, src.Width(), src.Height())) return kSurfaceInvalidRect;
  // Summed in 64 bits, as x = 2147483647 plus a width of 1 would overflow 32.
  int64_t right = int64_t{x} + s.Width(), bottom = int64_t{y} + s.Height();
  if (x < 0 || y < 0 || right > dst.Width() || bottom > dst.Height()) return kSurfaceInvalidRect;
  PixelView d = dst.View(), v = src.View();
  std::optional<uint32_t> key = keyed ? src.ColorKey() : std::nullopt;
  // Key bits above the pixel's depth are dropped: 0x12345678 becomes 0x5678 at 16 bits.
  if (key) CopyPixelsKeyed(d, x, y, v, s.left, s.top, s.Width(), s.Height(), *key & PixelBits(v.format));
  else CopyPixels(d, x, y, v, s.left, s.top, s.Width(), s.Height());
  return kSurfaceOk;
}

int32_t StretchBlt(Surface& dst, const Rect& d, Surface& src, const Rect& s, bool keyed) {
  if (int32_t r = CheckPair(dst, src); r != kSurfaceOk) return r;
  if (!Inside(s, src.Width(), src.Height()) || !Inside(d, dst.Width(), dst.Height())) return kSurfaceInvalidRect;
  std::optional<uint32_t> key = keyed ? src.ColorKey() : std::nullopt;
  PixelView dv = dst.View(), sv = src.View();
  // Equal sizes need no scaling and take the same kernels as BltFast.
  if (d.Width() == s.Width() && d.Height() == s.Height()) {
    if (key) CopyPixelsKeyed(dv, d.left, d.top, sv, s.left, s.top, s.Width(), s.Height(), *key & PixelBits(sv.format));
    else CopyPixels(dv, d.left, d.top, sv, s.left, s.top, s.Width(), s.Height());
    return kSurfaceOk;
  }
  uint32_t k = key ? *key & PixelBits(sv.format) : 0;
  // The null pointer means no key, since 0 is itself a valid key.
  StretchPixels(dv, d, sv, s, key ? &k : nullptr);
  return kSurfaceOk;
}

int32_t FillRect(Surface& dst, const Rect* r, uint32_t value) {
  if (dst.IsLost()) return kSurfaceLost;
  Rect whole{0, 0, dst.Width(), dst.Height()};
  const Rect& area = r != nullptr ? *r : whole;
  if (!Inside(area, dst.Width(), dst.Height())) return kSurfaceInvalidRect;
  FillPixels(dst.View(), area, value);
  return kSurfaceOk;
}

}  // namespace tv
