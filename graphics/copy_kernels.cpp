/*
 * Copies, stretches and fills blocks of pixels row by row on raw surface views. Keyed copies,
 * stretches and fills choose their loop by the destination's bit depth: 8, 16 and 24 have their
 * own cases and any other depth is handled as 32-bit words. The source is read with the
 * destination's pixel size, so both views need the same format. A stretch first turns each axis
 * into a table of source positions, which the row loops then look up. Nothing is clipped here.
 */
#include "graphics/copy_kernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/simd_clones.h"

namespace tv {
namespace {

// The __restrict pointers promise that the two rows do not overlap. The key comes in already cut
// to the pixel's width, so higher bits in the caller's value cannot prevent a match.
template <typename T>
TV_SIMD_CLONES void KeyedRow(T* __restrict d, const T* __restrict s, int w, T key) {
  // Writing every pixel (the old one where the key hides the new) lets the
  // loop run in vector registers.
  for (int i = 0; i < w; ++i) d[i] = s[i] == key ? d[i] : s[i];
}

// A pixel is left out only when all three of its bytes equal the key's low three; the key's top
// byte plays no part.
void KeyedRow24(uint8_t* d, const uint8_t* s, int w, uint32_t key) {
  uint8_t k0 = key & 0xFF, k1 = (key >> 8) & 0xFF, k2 = (key >> 16) & 0xFF;
  for (int i = 0; i < w; ++i, d += 3, s += 3) {
    if (s[0] != k0 || s[1] != k1 || s[2] != k2) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

template <typename T>
TV_SIMD_CLONES void StretchRow(T* __restrict d, const T* __restrict s, const int32_t* map, int w) {
  for (int i = 0; i < w; ++i) d[i] = s[map[i]];
}

template <typename T>
TV_SIMD_CLONES void StretchRowKeyed(T* __restrict d, const T* __restrict s, const int32_t* map, int w, T key) {
  for (int i = 0; i < w; ++i) {
    T p = s[map[i]];
    d[i] = p == key ? d[i] : p;
  }
}

template <typename T>
void FillRow(T* d, int w, T value) {
  std::fill_n(d, w, value);
}

// Source positions of the destination pixels along one axis.
void MapAxis(std::vector<int32_t>& out, int32_t from, int32_t sourceLength, int32_t length) {
  out.resize(static_cast<size_t>(length));
  // Positions are 16.16 fixed point, and starting half a step in samples at pixel centres.
  // Stretching 4 pixels onto 2 gives a step of 131072 and a start of 65536, so pixels 1 and 3 are
  // read; 2 onto 4 reads 0, 0, 1, 1. The destination length divides here, so it must not be 0.
  int64_t step = (static_cast<int64_t>(sourceLength) << 16) / length;
  int64_t pos = step / 2;
  for (int32_t i = 0; i < length; ++i, pos += step) {
    out[static_cast<size_t>(i)] = from + static_cast<int32_t>(std::min<int64_t>(pos >> 16, sourceLength - 1));
  }
}

template <typename T>
void StretchTyped(const PixelView& dst, const Rect& d, const PixelView& src, const std::vector<int32_t>& cols,
                  const std::vector<int32_t>& rows, const uint32_t* key) {
  int w = d.Width();
  for (int y = 0; y < d.Height(); ++y) {
    auto* out = reinterpret_cast<T*>(dst.Row(d.top + y)) + d.left;
    // The column table already includes the source rectangle's left edge, so the input pointer
    // stays at the start of the row while the output pointer is moved to d.left.
    auto* in = reinterpret_cast<const T*>(src.Row(rows[static_cast<size_t>(y)]));
    if (key != nullptr) StretchRowKeyed<T>(out, in, cols.data(), w, static_cast<T>(*key));
    else StretchRow<T>(out, in, cols.data(), w);
  }
}

}  // namespace

void CopyPixels(const PixelView& dst, int dx, int dy, const PixelView& src, int sx, int sy, int w, int h) {
  size_t bytes = static_cast<size_t>(w) * dst.format.BytesPerPixel();
  // Moving down within one surface goes from the last row up, so each row is read before it is
  // overwritten. Copying rows 0-2 to 1-3 from the top would spread row 0 over all three. Overlap
  // within a row is left to memmove.
  bool overlapDown = dst.pixels == src.pixels && dy > sy;
  for (int i = 0; i < h; ++i) {
    int y = overlapDown ? h - 1 - i : i;
    std::memmove(dst.At(dx, dy + y), src.At(sx, sy + y), bytes);
  }
}

void CopyPixelsKeyed(const PixelView& dst, int dx, int dy, const PixelView& src, int sx, int sy, int w,
                     int h, uint32_t key) {
  for (int y = 0; y < h; ++y) {
    uint8_t* d = dst.At(dx, dy + y);
    const uint8_t* s = src.At(sx, sy + y);
    switch (dst.format.bits) {
      case 8: KeyedRow<uint8_t>(d, s, w, static_cast<uint8_t>(key)); break;
      case 16:
        KeyedRow<uint16_t>(reinterpret_cast<uint16_t*>(d), reinterpret_cast<const uint16_t*>(s), w,
                           static_cast<uint16_t>(key));
        break;
      case 24: KeyedRow24(d, s, w, key); break;
      default:
        KeyedRow<uint32_t>(reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s), w, key);
    }
  }
}

void StretchPixels(const PixelView& dst, const Rect& d, const PixelView& src, const Rect& s, const uint32_t* key) {
  // Each thread keeps its tables between calls to reuse their storage; both are refilled on every
  // call.
  thread_local std::vector<int32_t> cols, rows;
  MapAxis(cols, s.left, s.Width(), d.Width());
  MapAxis(rows, s.top, s.Height(), d.Height());
  switch (dst.format.bits) {
    case 8: StretchTyped<uint8_t>(dst, d, src, cols, rows, key); break;
    case 16: StretchTyped<uint16_t>(dst, d, src, cols, rows, key); break;
    case 24:
      for (int y = 0; y < d.Height(); ++y) {
        uint8_t* out = dst.At(d.left, d.top + y);
        const uint8_t* in = src.Row(rows[static_cast<size_t>(y)]);
        for (int x = 0; x < d.Width(); ++x, out += 3) {
          const uint8_t* p = in + 3 * cols[static_cast<size_t>(x)];
          if (key != nullptr && (p[0] | p[1] << 8 | p[2] << 16) == static_cast<int>(*key & 0xFFFFFF)) continue;
          out[0] = p[0];
          out[1] = p[1];
          out[2] = p[2];
        }
      }
      break;
    default: StretchTyped<uint32_t>(dst, d, src, cols, rows, key);
  }
}

// The value is a raw pixel, of which each depth takes only the low bits it has room for. The
// bottom row is excluded, so an empty height writes nothing.
void FillPixels(const PixelView& dst, const Rect& r, uint32_t value) {
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* d = dst.At(r.left, y);
    int w = r.Width();
    switch (dst.format.bits) {
      case 8: std::memset(d, static_cast<int>(value & 0xFF), static_cast<size_t>(w)); break;
      case 16: FillRow<uint16_t>(reinterpret_cast<uint16_t*>(d), w, static_cast<uint16_t>(value)); break;
      case 24:
        for (int x = 0; x < w; ++x, d += 3) {
          d[0] = value & 0xFF;
          d[1] = (value >> 8) & 0xFF;
          d[2] = (value >> 16) & 0xFF;
        }
        break;
      default: FillRow<uint32_t>(reinterpret_cast<uint32_t*>(d), w, value);
    }
  }
}

}  // namespace tv
