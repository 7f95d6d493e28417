// The blit family: four cores (copy, scaled copy, blend, scaled blend) with
// their clipping rules, and the twenty-four forms built on them. Clipping
// runs in 64 bits so that no script value can overflow it.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "graphics/display.h"
#include "graphics/failure_log.h"
#include "graphics/plane.h"
#include "graphics/surface_blit.h"

namespace tv {
namespace {

// Truncation toward zero, kept in a range where the clipping sums stay exact.
int64_t Trunc(double v) {
  // NaN is the one value that differs from itself. The clamp below would let it through, and
  // converting it to an integer is undefined.
  if (!(v == v)) return 0;
  // Converting a double beyond the 64-bit range is undefined too, so infinities and huge products
  // stop at 1e15, which a double still holds exactly.
  return static_cast<int64_t>(std::clamp(v, -1e15, 1e15));
}

bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The rectangle when all four sides fit in 32 bits (else the copy fails).
bool MakeRect(int64_t l, int64_t t, int64_t r, int64_t b, Rect* out) {
  // On failure the output rectangle is left as it was.
  if (!Fits(l) || !Fits(t) || !Fits(r) || !Fits(b)) return false;
  *out = {static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r), static_cast<int32_t>(b)};
  return true;
}

// With no display the value returned here is never drawn with, because the cores then find no
// secondary and return -1.
Rect ScreenRect() {
  CDirectDraw* d = CDirectDraw::Current();
  return d != nullptr ? Rect{0, 0, d->ScreenWidth(), d->ScreenHeight()} : Rect{};
}

// Null both without a display and when the display has no secondary, so the cores need one test
// for the two cases. The pointer is borrowed and takes no share in ownership.
Surface* SecondaryOf(CDirectDraw* d) { return d != nullptr ? d->Secondary().get() : nullptr; }

// Right and bottom are exclusive sides. A rectangle that ends exactly on the clip's left or top
// edge still counts as inside, so the code after this test has to cope with an empty one.
bool Outside(int64_t l, int64_t t, int64_t r, int64_t b, const Rect& c) {
  return r < c.left || b < c.top || l >= c.right || t >= c.bottom;
}

// Locks both surfaces of a blend; 0, or the blend's result on failure.
int32_t LockPair(Surface& secondary, Surface& plane, PixelView* dv, PixelView* sv) {
  if (secondary.Lock(dv) != kSurfaceOk) {
    LogFailure("CPlane::BlendBltでSurfaceのLockに失敗");
    return 2;
  }
  if (plane.Lock(sv) != kSurfaceOk) {
    LogFailure("CPlane::BlendBltでSurfaceのLockに失敗");
    // The caller unlocks only after a result of 0, so the lock already taken must be given back
    // here.
    secondary.Unlock();
    return 3;
  }
  return 0;
}

// A scaled form's source and destination rectangles after the destination
// was placed and cut at the clip's left and top edges; false when it lies
// wholly outside the clip. Each division truncates toward zero.
struct Scaled {
  // The s sides are the source and the d sides the destination, in 64 bits so that sums of 32-bit
  // sides and scaled sizes cannot wrap.
  int64_t sl, st, sr, sb;
  int64_t dl, dt, dr, db;
};
// Both factors must be nonzero, since the cuts divide by them; the two scaled cores return before
// the call otherwise. Right and bottom are left uncut, because the copy shortens its source there
// while the blend only stops earlier.
bool PlaceScaled(int32_t x, int32_t y, const Rect& s, const Rect& c, double fx, double fy, Scaled* out) {
  Scaled& p = *out;
  p = {s.left, s.top, s.right, s.bottom, x, y, 0, 0};
  p.dr = p.dl + Trunc(static_cast<double>(p.sr - p.sl) * fx);
  p.db = p.dt + Trunc(static_cast<double>(p.sb - p.st) * fy);
  if (Outside(p.dl, p.dt, p.dr, p.db, c)) return false;
  if (c.left - p.dl > 0) {
    // Destination pixels cut away are turned back into source pixels. With x = -10, a clip
    // starting at 0 and fx = 2, ten columns are hidden, so the source starts 5 columns later; at x
    // = -5 the quotient 2.5 truncates to 2.
    p.sl += Trunc(static_cast<double>(c.left - p.dl) / fx);
    p.dl = c.left;
  }
  if (c.top - p.dt > 0) {
    p.st += Trunc(static_cast<double>(c.top - p.dt) / fy);
    p.dt = c.top;
  }
  return true;
}

// Picks the n source pixels named by cols and packs them side by side, so that a scaled row can be
// blended like an unscaled one. Nothing is checked here: each column must lie inside the row.
void Gather(uint8_t* out, const uint8_t* row, const int32_t* cols, int n, int bpp) {
  switch (bpp) {
    case 4: {
      auto* o = reinterpret_cast<uint32_t*>(out);
      auto* r = reinterpret_cast<const uint32_t*>(row);
      for (int i = 0; i < n; ++i) o[i] = r[cols[i]];
      break;
    }
    case 2: {
      auto* o = reinterpret_cast<uint16_t*>(out);
      auto* r = reinterpret_cast<const uint16_t*>(row);
      for (int i = 0; i < n; ++i) o[i] = r[cols[i]];
      break;
    }
    default:
      for (int i = 0; i < n; ++i) std::memcpy(out + i * bpp, row + cols[i] * bpp, static_cast<size_t>(bpp));
  }
}

}  // namespace

// Cuts the source by the same number of pixels as the destination, then hands over to the surface
// copy. Gives -1 without a secondary or a surface of its own, and 0 when nothing is visible, so
// drawing off the clip counts as success.
int32_t CPlane::CopyCore(int32_t x, int32_t y, Rect s, const Rect& c, bool keyed) {
  Surface* secondary = SecondaryOf(CDirectDraw::Current());
  if (secondary == nullptr || m_lpSurface == nullptr) return -1;
  int64_t dx = x, dy = y, sl = s.left, st = s.top, sr = s.right, sb = s.bottom;
  int64_t ex = dx + (sr - sl), ey = dy + (sb - st);
  if (Outside(dx, dy, ex, ey, c)) return 0;
  // A plane 20 wide at x = -5 with a clip from 0 has ex = 15; the source then starts at column 5,
  // the destination at 0, and 15 columns remain.
  if (dx < c.left) {
    sl += c.left - dx;
    dx = c.left;
  }
  if (dy < c.top) {
    st += c.top - dy;
    dy = c.top;
  }
  // The left cut moved source and destination alike, so ex is still the true right side. At x =
  // 630 with 20 columns and a clip ending at 640, ex is 650 and the source loses 10.
  if (ex > c.right) sr -= ex - c.right;
  if (ey > c.bottom) sb -= ey - c.bottom;
  Rect source;
  if (!Fits(dx) || !Fits(dy) || !MakeRect(sl, st, sr, sb, &source)) return kSurfaceInvalidRect;
  // The copy takes its size from the source rectangle, which is why only that one had to be cut on
  // the right and bottom. The full qualification is needed because the member BltFast hides the
  // namespace function.
  return ::tv::BltFast(*secondary, static_cast<int32_t>(dx), static_cast<int32_t>(dy), *m_lpSurface, source, keyed);
}

int32_t CPlane::ScaledCopyCore(int32_t x, int32_t y, Rect s, const Rect& c, double fx, double fy, bool keyed) {
  Surface* secondary = SecondaryOf(CDirectDraw::Current());
  if (secondary == nullptr || m_lpSurface == nullptr) return -1;
  // This must come before any placing, which divides by the factors.
  if (fx == 0 || fy == 0) return 0;
  // A negative fy means the same factor as fx: (1.5, -1) scales both ways by 1.5.
  if (fy < 0) fy = fx;
  Scaled p;
  if (!PlaceScaled(x, y, s, c, fx, fy, &p)) return 0;
  // The stretch derives its scale from the two rectangles, so the source has to shrink along with
  // the destination. With dr = 647, a clip ending at 640 and fx = 2, the destination loses 7
  // columns and the source 3, as 3.5 truncates.
  if (p.dr - c.right > 0) {
    p.sr -= Trunc(static_cast<double>(p.dr - c.right) / fx);
    p.dr = c.right;
  }
  if (p.db - c.bottom > 0) {
    p.sb -= Trunc(static_cast<double>(p.db - c.bottom) / fy);
    p.db = c.bottom;
  }
  Rect source, dest;
  if (!MakeRect(p.sl, p.st, p.sr, p.sb, &source) || !MakeRect(p.dl, p.dt, p.dr, p.db, &dest)) return kSurfaceInvalidRect;
  return StretchBlt(*secondary, dest, *m_lpSurface, source, keyed);
}

// Blends row by row in locked memory instead of calling a surface copy, so it must itself keep
// within both surfaces.
int32_t CPlane::BlendCore(int32_t x, int32_t y, Rect s, const BlendWeights& w, const Rect& c) {
  Surface* secondary = SecondaryOf(CDirectDraw::Current());
  if (secondary == nullptr || m_lpSurface == nullptr) return -1;
  int64_t dx = x, dy = y, sl = s.left, st = s.top;
  int64_t ex = dx + (int64_t{s.right} - sl), ey = dy + (int64_t{s.bottom} - st);
  if (Outside(dx, dy, ex, ey, c)) return 0;
  if (c.left - dx > 0) {
    sl += c.left - dx;
    dx = c.left;
  }
  if (c.top - dy > 0) {
    st += c.top - dy;
    dy = c.top;
  }
  // Only the destination ends are cut here. The source's right and bottom need no change, since
  // each pixel finds its source by its distance from dx and dy.
  ex = std::min<int64_t>(ex, c.right);
  ey = std::min<int64_t>(ey, c.bottom);
  std::optional<uint32_t> key = blendColorKey_ ? m_lpSurface->ColorKey() : std::nullopt;
  PixelView dv, sv;
  if (int32_t r = LockPair(*secondary, *m_lpSurface, &dv, &sv); r != 0) return r;
  // Surfaces whose formats differ or cannot be blended draw nothing, but still reach the unlocks
  // below and return 0.
  if (Blendable(dv.format) && dv.format == sv.format) {
    // Only pixels that lie in both surfaces: neither a source rectangle
    // reaching outside the plane nor a clip reaching outside the secondary
    // may touch memory beyond them.
    int64_t left = std::max({dx, dx - sl, int64_t{0}}), right = std::min({ex, dx - sl + sv.width, int64_t{dv.width}});
    // dy - st is the destination row where the plane's row 0 falls. With dy = 10, st = -2 and a
    // plane 8 high, that is row 12, so rows 12 to 19 at most are blended. Columns work the same
    // way.
    int64_t top = std::max({dy, dy - st, int64_t{0}}), bottom = std::min({ey, dy - st + sv.height, int64_t{dv.height}});
    RowBlender blender(dv.format, w, key ? &*key : nullptr);
    for (int64_t row = top; row < bottom && left < right; ++row) {
      blender.Blend(dv.At(static_cast<int>(left), static_cast<int>(row)),
                    sv.At(static_cast<int>(sl + left - dx), static_cast<int>(st + row - dy)), static_cast<int>(right - left));
    }
  }
  m_lpSurface->Unlock();
  secondary->Unlock();
  return 0;
}

int32_t CPlane::ScaledBlendCore(int32_t x, int32_t y, Rect s, const BlendWeights& w, const Rect& c, double fx,
                                double fy) {
  Surface* secondary = SecondaryOf(CDirectDraw::Current());
  if (secondary == nullptr || m_lpSurface == nullptr) return -1;
  if (fx == 0 || fy == 0) return 0;
  if (fy < 0) fy = fx;
  Scaled p;
  if (!PlaceScaled(x, y, s, c, fx, fy, &p)) return 0;
  int64_t sl = p.sl, st = p.st, dl = p.dl, dt = p.dt;
  int64_t dr = std::min<int64_t>(p.dr, c.right), db = std::min<int64_t>(p.db, c.bottom);
  // After the cuts this can hold only for a clip that is empty or has its sides reversed.
  if (Outside(dl, dt, dr, db, c)) return 0;
  std::optional<uint32_t> key = blendColorKey_ ? m_lpSurface->ColorKey() : std::nullopt;
  PixelView dv, sv;
  if (int32_t r = LockPair(*secondary, *m_lpSurface, &dv, &sv); r != 0) return r;
  if (Blendable(dv.format) && dv.format == sv.format) {
    // Source column of destination column dx: sl - (d.left / fx) + dx / fx,
    // which never decreases with dx, so the columns inside the plane are one run.
    thread_local std::vector<int32_t> cols;
    // Both buffers keep their memory between calls on the same thread, so their old contents must
    // be cleared or overwritten each time.
    thread_local std::vector<uint8_t> gathered;
    // For a plane 4 wide at x = 3 with fx = 2, base is 0 - 1 = -1, and destination columns 3 to 9
    // take source columns 0, 1, 1, 2, 2, 3, 3. Column 10 would take 4, which is outside and ends
    // the run.
    int64_t base = sl - Trunc(static_cast<double>(dl) / fx);
    int64_t first = std::max<int64_t>(dl, 0), last = std::min<int64_t>(dr, dv.width);
    cols.clear();
    int64_t runStart = -1;
    for (int64_t dx = first; dx < last; ++dx) {
      int64_t col = base + Trunc(static_cast<double>(dx) / fx);
      if (col < 0 || col >= sv.width) {
        if (runStart >= 0) break;
        continue;
      }
      // cols[i] belongs to destination column runStart + i, which holds only because the run has
      // no gaps.
      if (runStart < 0) runStart = dx;
      cols.push_back(static_cast<int32_t>(col));
    }
    int n = static_cast<int>(cols.size());
    int bpp = dv.format.BytesPerPixel();
    gathered.resize(static_cast<size_t>(n) * static_cast<size_t>(bpp) + 4);
    RowBlender blender(dv.format, w, key ? &*key : nullptr);
    for (int64_t row = std::max<int64_t>(dt, 0), end = std::min<int64_t>(db, dv.height); row < end && n > 0; ++row) {
      // Rows count from the clipped top, unlike columns, which count from screen column 0. With fy
      // = 2 the first two rows take st, the next two st + 1.
      int64_t srcRow = st + Trunc(static_cast<double>(row - dt) / fy);
      if (srcRow < 0 || srcRow >= sv.height) continue;
      Gather(gathered.data(), sv.Row(static_cast<int>(srcRow)), cols.data(), n, bpp);
      blender.Blend(dv.At(static_cast<int>(runStart), static_cast<int>(row)), gathered.data(), n);
    }
  }
  m_lpSurface->Unlock();
  secondary->Unlock();
  return 0;
}

// Forms without a source rectangle take the whole plane, and those without a clip take the screen.
// The Fast forms differ only in passing false for keyed.
int32_t CPlane::Blt(int32_t x, int32_t y) { return BltRect(x, y, Whole()); }
int32_t CPlane::BltRect(int32_t x, int32_t y, const Rect& s) { return CopyCore(x, y, s, ScreenRect(), true); }
int32_t CPlane::BltFast(int32_t x, int32_t y) { return BltFastRect(x, y, Whole()); }
int32_t CPlane::BltFastRect(int32_t x, int32_t y, const Rect& s) { return CopyCore(x, y, s, ScreenRect(), false); }
int32_t CPlane::ClipBlt(int32_t x, int32_t y, const Rect& c) { return ClipBltRect(x, y, Whole(), c); }
// The caller's clip is passed on as given, without being cut to the screen.
int32_t CPlane::ClipBltRect(int32_t x, int32_t y, const Rect& s, const Rect& c) { return CopyCore(x, y, s, c, true); }
int32_t CPlane::ClipBltFast(int32_t x, int32_t y, const Rect& c) { return ClipBltFastRect(x, y, Whole(), c); }
int32_t CPlane::ClipBltFastRect(int32_t x, int32_t y, const Rect& s, const Rect& c) {
  return CopyCore(x, y, s, c, false);
}
// Blends have no keyed argument; blendColorKey_ decides inside the core whether the colour key is
// used.
int32_t CPlane::BlendBlt(int32_t x, int32_t y, const BlendWeights& w) {
  return ClipBlendBltRect(x, y, Whole(), w, ScreenRect());
}
int32_t CPlane::BlendBltRect(int32_t x, int32_t y, const Rect& s, const BlendWeights& w) {
  return ClipBlendBltRect(x, y, s, w, ScreenRect());
}
int32_t CPlane::ClipBlendBlt(int32_t x, int32_t y, const BlendWeights& w, const Rect& c) {
  return ClipBlendBltRect(x, y, Whole(), w, c);
}
int32_t CPlane::ClipBlendBltRect(int32_t x, int32_t y, const Rect& s, const BlendWeights& w, const Rect& c) {
  return BlendCore(x, y, s, w, c);
}
int32_t CPlane::BltR(int32_t x, int32_t y, double fx, double fy) {
  return ScaledCopyCore(x, y, Whole(), ScreenRect(), fx, fy, true);
}
int32_t CPlane::BltRectR(int32_t x, int32_t y, const Rect& s, double fx, double fy) {
  return ScaledCopyCore(x, y, s, ScreenRect(), fx, fy, true);
}
int32_t CPlane::BltFastR(int32_t x, int32_t y, double fx, double fy) {
  return ScaledCopyCore(x, y, Whole(), ScreenRect(), fx, fy, false);
}
int32_t CPlane::BltFastRectR(int32_t x, int32_t y, const Rect& s, double fx, double fy) {
  return ScaledCopyCore(x, y, s, ScreenRect(), fx, fy, false);
}
int32_t CPlane::ClipBltR(int32_t x, int32_t y, const Rect& c, double fx, double fy) {
  return ScaledCopyCore(x, y, Whole(), c, fx, fy, true);
}
int32_t CPlane::ClipBltRectR(int32_t x, int32_t y, const Rect& s, const Rect& c, double fx, double fy) {
  return ScaledCopyCore(x, y, s, c, fx, fy, true);
}
int32_t CPlane::ClipBltFastR(int32_t x, int32_t y, const Rect& c, double fx, double fy) {
  return ScaledCopyCore(x, y, Whole(), c, fx, fy, false);
}
int32_t CPlane::ClipBltFastRectR(int32_t x, int32_t y, const Rect& s, const Rect& c, double fx, double fy) {
  return ScaledCopyCore(x, y, s, c, fx, fy, false);
}
int32_t CPlane::BlendBltR(int32_t x, int32_t y, const BlendWeights& w, double fx, double fy) {
  return ScaledBlendCore(x, y, Whole(), w, ScreenRect(), fx, fy);
}
int32_t CPlane::BlendBltRectR(int32_t x, int32_t y, const Rect& s, const BlendWeights& w, double fx, double fy) {
  return ScaledBlendCore(x, y, s, w, ScreenRect(), fx, fy);
}
int32_t CPlane::ClipBlendBltR(int32_t x, int32_t y, const BlendWeights& w, const Rect& c, double fx, double fy) {
  return ScaledBlendCore(x, y, Whole(), w, c, fx, fy);
}
int32_t CPlane::ClipBlendBltRectR(int32_t x, int32_t y, const Rect& s, const BlendWeights& w, const Rect& c, double fx,
                                  double fy) {
  return ScaledBlendCore(x, y, s, w, c, fx, fy);
}

}  // namespace tv
