#include "graphics/blend_kernels.h"

#include <cstring>

#include "graphics/simd_clones.h"

namespace tv {
namespace {

typedef uint8_t V16u8 __attribute__((vector_size(16)));
typedef uint16_t V16u16 __attribute__((vector_size(32)));
typedef uint32_t V4u32 __attribute__((vector_size(16)));

uint32_t Load(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  std::memcpy(&v, p, static_cast<size_t>(bytes));
  return v;
}
void Store(uint8_t* p, uint32_t v, int bytes) { std::memcpy(p, &v, static_cast<size_t>(bytes)); }

int64_t Mix(uint32_t s, int32_t ws, uint32_t d, int32_t wd) {
  return (static_cast<int64_t>(s) * ws + static_cast<int64_t>(d) * wd) >> 8;
}

// The weights of one 16-bit lane pair (source, destination) for each byte of
// a 32-bit pixel whose channels are whole bytes; false for other layouts.
bool ByteLaneWeights(const PixelFormat& f, const int32_t ws[3], const int32_t wd[3], uint16_t ls[4],
                     uint16_t ld[4]) {
  const uint32_t masks[3] = {f.red, f.green, f.blue};
  for (int lane = 0; lane < 4; ++lane) ls[lane] = ld[lane] = 0;
  for (int c = 0; c < 3; ++c) {
    Channel ch = Channel::Of(masks[c]);
    if (ch.width != 8 || ch.shift % 8 != 0) return false;
    ls[ch.shift / 8] = static_cast<uint16_t>(ws[c]);
    ld[ch.shift / 8] = static_cast<uint16_t>(wd[c]);
  }
  return true;
}

// 32-bit pixels, four per step. Only bits 8..15 of each lane's sum reach the
// result, so 16-bit lanes give the exact wrapped value for any weights.
TV_SIMD_CLONES void BlendBytes32(uint8_t* d, const uint8_t* s, int n, const uint16_t* ls, const uint16_t* ld,
                                 bool keyed, uint32_t key, uint32_t keyMask) {
  V16u16 ws, wd;
  for (int i = 0; i < 16; ++i) {
    ws[i] = ls[i & 3];
    wd[i] = ld[i & 3];
  }
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    V16u8 sv, dv;
    std::memcpy(&sv, s + 4 * i, 16);
    std::memcpy(&dv, d + 4 * i, 16);
    V16u16 sum = __builtin_convertvector(sv, V16u16) * ws + __builtin_convertvector(dv, V16u16) * wd;
    V16u8 out = __builtin_convertvector(sum >> 8, V16u8);
    if (keyed) {
      V4u32 s32, d32, o32;
      std::memcpy(&s32, &sv, 16);
      std::memcpy(&d32, &dv, 16);
      std::memcpy(&o32, &out, 16);
      o32 = (s32 & keyMask) == key ? d32 : o32;
      std::memcpy(&out, &o32, 16);
    }
    std::memcpy(d + 4 * i, &out, 16);
  }
  for (; i < n; ++i) {
    uint32_t sp = Load(s + 4 * i, 4), dp = Load(d + 4 * i, 4);
    if (keyed && (sp & keyMask) == key) continue;
    uint32_t o = 0;
    for (int lane = 0; lane < 4; ++lane) {
      uint32_t cs = (sp >> (8 * lane)) & 0xFF, cd = (dp >> (8 * lane)) & 0xFF;
      o |= ((cs * ls[lane] + cd * ld[lane]) >> 8 & 0xFF) << (8 * lane);
    }
    Store(d + 4 * i, o, 4);
  }
}

struct Lanes16 {
  uint16_t shift[3], mask[3], ws[3], wd[3];
};

// 16-bit pixels whose channels are at most 8 bits wide, sixteen per step.
TV_SIMD_CLONES void BlendWords16(uint8_t* d, const uint8_t* s, int n, const Lanes16& l, bool keyed, uint16_t key,
                                 uint16_t keyMask) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    V16u16 sv, dv, out = {};
    std::memcpy(&sv, s + 2 * i, 32);
    std::memcpy(&dv, d + 2 * i, 32);
    for (int c = 0; c < 3; ++c) {
      V16u16 cs = (sv >> l.shift[c]) & l.mask[c], cd = (dv >> l.shift[c]) & l.mask[c];
      out |= (((cs * l.ws[c] + cd * l.wd[c]) >> 8) & l.mask[c]) << l.shift[c];
    }
    if (keyed) out = (sv & keyMask) == key ? dv : out;
    std::memcpy(d + 2 * i, &out, 32);
  }
  for (; i < n; ++i) {
    uint16_t sp = static_cast<uint16_t>(Load(s + 2 * i, 2)), dp = static_cast<uint16_t>(Load(d + 2 * i, 2));
    if (keyed && (sp & keyMask) == key) continue;
    uint32_t o = 0;
    for (int c = 0; c < 3; ++c) {
      uint32_t cs = (sp >> l.shift[c]) & l.mask[c], cd = (dp >> l.shift[c]) & l.mask[c];
      o |= ((static_cast<uint16_t>(cs * l.ws[c] + cd * l.wd[c]) >> 8) & l.mask[c]) << l.shift[c];
    }
    Store(d + 2 * i, o, 2);
  }
}

bool Lanes16For(const PixelFormat& f, const int32_t ws[3], const int32_t wd[3], Lanes16* out) {
  const uint32_t masks[3] = {f.red, f.green, f.blue};
  for (int c = 0; c < 3; ++c) {
    Channel ch = Channel::Of(masks[c]);
    if (ch.width > 8 || ch.shift + ch.width > 16) return false;
    out->shift[c] = static_cast<uint16_t>(ch.shift);
    out->mask[c] = static_cast<uint16_t>(ch.width == 0 ? 0 : (1u << ch.width) - 1);
    out->ws[c] = static_cast<uint16_t>(ws[c]);
    out->wd[c] = static_cast<uint16_t>(wd[c]);
  }
  return true;
}

void Blend24(uint8_t* d, const uint8_t* s, int n, const BlendWeights& w, const uint32_t* key) {
  // Only bits 8..15 of each sum reach the byte, so wrapping arithmetic is exact.
  uint32_t w0 = static_cast<uint32_t>(w.w[0]), w1 = static_cast<uint32_t>(w.w[1]), w2 = static_cast<uint32_t>(w.w[2]);
  uint32_t w3 = static_cast<uint32_t>(w.w[3]), w4 = static_cast<uint32_t>(w.w[4]), w5 = static_cast<uint32_t>(w.w[5]);
  uint32_t k = key != nullptr ? *key & 0xFFFFFF : 0;
  for (int i = 0; i < n; ++i, d += 3, s += 3) {
    if (key != nullptr && static_cast<uint32_t>(s[0] | s[1] << 8 | s[2] << 16) == k) continue;
    d[0] = static_cast<uint8_t>((s[0] * w0 + d[0] * w3) >> 8);
    d[1] = static_cast<uint8_t>((s[1] * w1 + d[1] * w4) >> 8);
    d[2] = static_cast<uint8_t>((s[2] * w2 + d[2] * w5) >> 8);
  }
}

void BlendGeneric(const PixelFormat& f, uint8_t* d, const uint8_t* s, int n, const BlendWeights& w,
                  const uint32_t* key) {
  int bpp = f.BytesPerPixel();
  for (int i = 0; i < n; ++i) {
    auto o = BlendPixel(f, Load(s + i * bpp, bpp), Load(d + i * bpp, bpp), w, key);
    if (o) Store(d + i * bpp, *o, bpp);
  }
}

void BlendDirect(const PixelFormat& f, uint8_t* d, const uint8_t* s, int n, const int32_t ws[3],
                 const int32_t wd[3], const uint32_t* key) {
  uint32_t mask = f.ColorMask();
  if (f.bits == 32) {
    uint16_t ls[4], ld[4];
    if (ByteLaneWeights(f, ws, wd, ls, ld)) {
      BlendBytes32(d, s, n, ls, ld, key != nullptr, key != nullptr ? *key & mask : 0, mask);
      return;
    }
  } else if (f.bits == 16) {
    Lanes16 lanes;
    if (Lanes16For(f, ws, wd, &lanes)) {
      BlendWords16(d, s, n, lanes, key != nullptr, static_cast<uint16_t>(key != nullptr ? *key & mask : 0),
                   static_cast<uint16_t>(mask));
      return;
    }
  }
  BlendWeights w{{ws[0], ws[1], ws[2], wd[0], wd[1], wd[2]}};
  BlendGeneric(f, d, s, n, w, key);
}

}  // namespace

std::optional<uint32_t> BlendPixel(const PixelFormat& f, uint32_t s, uint32_t d, const BlendWeights& w,
                                   const uint32_t* key) {
  if (f.bits == 24) {
    if (key != nullptr && (s & 0xFFFFFF) == (*key & 0xFFFFFF)) return std::nullopt;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      uint32_t cs = (s >> (8 * i)) & 0xFF, cd = (d >> (8 * i)) & 0xFF;
      out |= static_cast<uint32_t>(Mix(cs, w.w[i], cd, w.w[3 + i]) & 0xFF) << (8 * i);
    }
    return out;
  }
  uint32_t mask = f.ColorMask();
  if (key != nullptr && (s & mask) == (*key & mask)) return std::nullopt;
  const uint32_t masks[3] = {f.red, f.green, f.blue};
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) out |= static_cast<uint32_t>(Mix(s & masks[c], w.w[c], d & masks[c], w.w[3 + c])) & masks[c];
  return out;
}

void BlendRow(const PixelFormat& f, uint8_t* d, const uint8_t* s, int n, const BlendWeights& w,
              const uint32_t* key) {
  if (n <= 0) return;
  if (f.bits == 24) {
    Blend24(d, s, n, w, key);
  } else if (f.bits == 16 || f.bits == 32) {
    BlendDirect(f, d, s, n, w.w, w.w + 3, key);
  }
}

void BrightenRow(const PixelFormat& f, uint8_t* row, int n, int32_t b) {
  // (p & M) * b >> 8 & M per channel is the blend of a pixel with itself
  // weighted b and 0.
  const int32_t ws[3] = {b, b, b}, wd[3] = {0, 0, 0};
  if (n > 0 && (f.bits == 16 || f.bits == 32)) BlendDirect(f, row, row, n, ws, wd, nullptr);
}

BrightnessTable::BrightnessTable(int32_t b) {
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>((static_cast<int64_t>(i) * b) >> 8);
}

void BrightenBytes(const BrightnessTable& table, uint8_t* bytes, int n) {
  for (int i = 0; i < n; ++i) bytes[i] = table.t[bytes[i]];
}

}  // namespace tv
