/*
 * Blends rows of 16-, 24- and 32-bit pixels with signed channel weights, and scales bytes through
 * a brightness table. The RowBlender constructor picks a path from the bit depth and masks and
 * lays the weights out for it; Blend then dispatches each row to that path's loop. The vector
 * loops keep 16-bit sums and let them wrap, which yields the same pixels as the 64-bit sums of
 * BlendPixel, used where the masks don't suit the lanes. Each step loads source and destination
 * before storing, so one row may serve as both, as BrightenRow does.
 */
#include "graphics/blend_kernels.h"

#include <cstring>
#include <vector>

#include "graphics/simd_clones.h"

namespace tv {
namespace {

typedef uint16_t V16u16 __attribute__((vector_size(32)));
typedef uint32_t V8u32 __attribute__((vector_size(32)));

// Bytes beyond the pixel stay 0, so a 2- or 3-byte pixel arrives as a clean number in the low
// bits; this relies on a little-endian host. `bytes` must not exceed 4.
uint32_t Load(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  std::memcpy(&v, p, static_cast<size_t>(bytes));
  return v;
}
void Store(uint8_t* p, uint32_t v, int bytes) { std::memcpy(p, &v, static_cast<size_t>(bytes)); }

// The sum needs 64 bits because BlendPixel passes channels in place, not shifted down: red
// 0xFF0000 times 256 is already past the signed 32-bit range.
int64_t Mix(uint32_t s, int32_t ws, uint32_t d, int32_t wd) {
  return (static_cast<int64_t>(s) * ws + static_cast<int64_t>(d) * wd) >> 8;
}

// Only bits 8..15 of a channel's sum reach an 8-bit (or narrower) result, so
// 16-bit lane arithmetic gives the exact wrapped value for any weights.

// 32-bit pixels whose channels are whole bytes, eight per step. The even and
// odd bytes of each pixel sit in separate 16-bit lanes, so one multiply
// serves two channels.
TV_SIMD_CLONES void BlendBytes32(uint8_t* d, const uint8_t* s, int n, const RowBlender::Lanes& l, bool keyed,
                                 uint32_t key, uint32_t keyMask) {
  V16u16 se, so, de, dd;
  std::memcpy(&se, l.sourceEven, 32);
  std::memcpy(&so, l.sourceOdd, 32);
  std::memcpy(&de, l.destEven, 32);
  std::memcpy(&dd, l.destOdd, 32);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    V8u32 sv, dv;
    std::memcpy(&sv, s + 4 * i, 32);
    std::memcpy(&dv, d + 4 * i, 32);
    // Negative weights work as their 16-bit wrapped values, since the lanes multiply modulo 65536.
    // With s = 200, d = 100 and both weights 256 the sum 76800 wraps to 11264, whose high byte is
    // 44, the same as 300 modulo 256.
    V16u16 even = (V16u16)(sv & 0x00FF00FFu) * se + (V16u16)(dv & 0x00FF00FFu) * de;
    V16u16 odd = (V16u16)((sv >> 8) & 0x00FF00FFu) * so + (V16u16)((dv >> 8) & 0x00FF00FFu) * dd;
    // The results sit in the high byte of each 16-bit lane. Even bytes must move down by 8 to
    // return to their place; odd bytes were shifted down on loading, so their results already lie
    // where they belong and need just the mask.
    V8u32 out = (((V8u32)even >> 8) & 0x00FF00FFu) | ((V8u32)odd & 0xFF00FF00u);
    // The comparison gives all ones or all zeros per pixel, so the choice is made pixel by pixel;
    // a keyed pixel gets its old destination back whole, including the byte outside the masks.
    if (keyed) out = (sv & keyMask) == key ? dv : out;
    std::memcpy(d + 4 * i, &out, 32);
  }
  // The up to seven pixels left over go one at a time with the same wrapped arithmetic. Byte
  // `lane` of a pixel finds its weight in the even or odd array at lane / 2, so byte 2 uses
  // sourceEven[1].
  for (; i < n; ++i) {
    uint32_t sp = Load(s + 4 * i, 4), dp = Load(d + 4 * i, 4);
    if (keyed && (sp & keyMask) == key) continue;
    uint32_t o = 0;
    for (int lane = 0; lane < 4; ++lane) {
      const uint16_t* ws = lane % 2 ? l.sourceOdd : l.sourceEven;
      const uint16_t* wd = lane % 2 ? l.destOdd : l.destEven;
      uint32_t cs = (sp >> (8 * lane)) & 0xFF, cd = (dp >> (8 * lane)) & 0xFF;
      o |= ((cs * ws[lane / 2] + cd * wd[lane / 2]) >> 8 & 0xFF) << (8 * lane);
    }
    Store(d + 4 * i, o, 4);
  }
}

// 16-bit pixels whose channels are at most 8 bits wide, sixteen per step.
TV_SIMD_CLONES void BlendWords16(uint8_t* d, const uint8_t* s, int n, const RowBlender::Lanes& l, bool keyed,
                                 uint16_t key, uint16_t keyMask) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    V16u16 sv, dv, out = {};
    std::memcpy(&sv, s + 2 * i, 32);
    std::memcpy(&dv, d + 2 * i, 32);
    for (int c = 0; c < 3; ++c) {
      V16u16 cs = (sv >> l.shift[c]) & l.mask[c], cd = (dv >> l.shift[c]) & l.mask[c];
      // The second mask makes a sum wrap inside its channel instead of spilling into the
      // neighbour: two 5-bit values of 20 at full weight give 40, stored as 40 & 31 = 8.
      out |= (((cs * l.source[c] + cd * l.dest[c]) >> 8) & l.mask[c]) << l.shift[c];
    }
    if (keyed) out = (sv & keyMask) == key ? dv : out;
    std::memcpy(d + 2 * i, &out, 32);
  }
  for (; i < n; ++i) {
    uint32_t sp = Load(s + 2 * i, 2), dp = Load(d + 2 * i, 2);
    if (keyed && (sp & keyMask) == key) continue;
    uint32_t o = 0;
    for (int c = 0; c < 3; ++c) {
      uint32_t cs = (sp >> l.shift[c]) & l.mask[c], cd = (dp >> l.shift[c]) & l.mask[c];
      o |= ((static_cast<uint16_t>(cs * l.source[c] + cd * l.dest[c]) >> 8) & l.mask[c]) << l.shift[c];
    }
    Store(d + 2 * i, o, 2);
  }
}

// 24-bit pixels byte by byte.
TV_SIMD_CLONES void BlendBytes24(uint8_t* d, const uint8_t* s, int n, const uint16_t* w) {
  // Stores through a byte pointer may alias the weight array, so local copies spare the loop from
  // reading the weights again after each store.
  const uint16_t w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], w4 = w[4], w5 = w[5];
  for (int i = 0; i < n; ++i) {
    d[3 * i] = static_cast<uint8_t>(static_cast<uint16_t>(s[3 * i] * w0 + d[3 * i] * w3) >> 8);
    d[3 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s[3 * i + 1] * w1 + d[3 * i + 1] * w4) >> 8);
    d[3 * i + 2] = static_cast<uint8_t>(static_cast<uint16_t>(s[3 * i + 2] * w2 + d[3 * i + 2] * w5) >> 8);
  }
}

// Bytes of `blended` where `hidden` is 0, the old bytes where it is 0xFF.
TV_SIMD_CLONES void SelectBytes(uint8_t* d, const uint8_t* blended, const uint8_t* hidden, int n) {
  for (int i = 0; i < n; ++i) d[i] = static_cast<uint8_t>((d[i] & hidden[i]) | (blended[i] & ~hidden[i]));
}

// 0xFF in the three bytes of every source pixel equal to the key, else 0.
void MarkKeyed24(uint8_t* __restrict hidden, const uint8_t* __restrict s, int n, uint32_t key) {
  int i = 0;
  // The mark is stored as four bytes; its fourth, a 0, falls on the next pixel's first mark byte
  // and is overwritten by the next step. The order must therefore stay ascending.
  for (; i + 1 < n; ++i) {
    uint32_t p;
    std::memcpy(&p, s + 3 * i, 4);  // the pixel and the first byte of the next
    uint32_t m = (p & 0xFFFFFF) == key ? 0xFFFFFF : 0;
    std::memcpy(hidden + 3 * i, &m, 4);
  }
  // The last pixel is put together from single bytes because a four-byte load would read past the
  // row. It is read without a test, so n must be at least 1, which Blend ensures.
  uint32_t last = static_cast<uint32_t>(s[3 * i] | s[3 * i + 1] << 8 | s[3 * i + 2] << 16);
  uint32_t m = last == key ? 0xFFFFFF : 0;
  std::memcpy(hidden + 3 * i, &m, 4);
}

// The keyed form blends the whole row aside, marks the bytes of key-coloured
// source pixels, and then takes the blended bytes where no mark is: three
// passes without branches, each of which runs in vector registers.
void BlendBytes24Keyed(uint8_t* d, const uint8_t* s, int n, const uint16_t* w, uint32_t key) {
  thread_local std::vector<uint8_t> blendedRow, hiddenRow;
  size_t bytes = static_cast<size_t>(n) * 3;
  // Starts as a copy of the destination because BlendBytes24 takes its destination operand from
  // the buffer it writes to. The buffers are per thread and keep their capacity between rows.
  blendedRow.assign(d, d + bytes);
  hiddenRow.resize(bytes + 1);  // each pixel's mark is stored as a word; the last one spills a byte
  uint8_t* blended = blendedRow.data();
  uint8_t* hidden = hiddenRow.data();
  BlendBytes24(blended, s, n, w);
  MarkKeyed24(hidden, s, n, key);
  SelectBytes(d, blended, hidden, static_cast<int>(bytes));
}

}  // namespace

std::optional<uint32_t> BlendPixel(const PixelFormat& f, uint32_t s, uint32_t d, const BlendWeights& w,
                                   const uint32_t* key) {
  if (f.bits == 24) {
    if (key != nullptr && (s & 0xFFFFFF) == (*key & 0xFFFFFF)) return std::nullopt;
    uint32_t out = 0;
    // Weights go by byte position here: w[0] and w[3] weigh the lowest byte, whichever colour the
    // format keeps there.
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
  // Weighing a channel in place gives the same bits as shifting it down first, because the
  // fraction lands below the mask and is cut off. Red 20 at shift 10 with weights 128 and 0: 20480
  // * 128 >> 8 = 10240, which is 10 at shift 10.
  for (int c = 0; c < 3; ++c) out |= static_cast<uint32_t>(Mix(s & masks[c], w.w[c], d & masks[c], w.w[3 + c])) & masks[c];
  return out;
}

RowBlender::RowBlender(const PixelFormat& f, const BlendWeights& w, const uint32_t* key)
    : format_(f), weights_(w), keyed_(key != nullptr) {
  // The path stays kNone for other depths, and Blend then returns without touching the row.
  if (!Blendable(f)) return;
  keyMask_ = f.bits == 24 ? 0xFFFFFF : f.ColorMask();
  key_ = keyed_ ? *key & keyMask_ : 0;
  if (f.bits == 24) {
    path_ = Path::kBytes24;
    return;
  }
  // The fallback is set first, so the early returns below leave a usable blender whenever the
  // masks fail a test.
  path_ = Path::kGeneric;
  const uint32_t masks[3] = {f.red, f.green, f.blue};
  if (f.bits == 32) {
    uint16_t byteSource[4] = {}, byteDest[4] = {};
    bool bytes = true;
    for (int c = 0; c < 3; ++c) {
      Channel ch = Channel::Of(masks[c]);
      // The weights are filed by the byte the channel occupies. With red at shift 16 its weights
      // go to index 2; a byte that no mask covers keeps weights of 0 and so comes out as 0.
      if (ch.width != 8 || ch.shift % 8 != 0) bytes = false;
      else byteSource[ch.shift / 8] = static_cast<uint16_t>(w.w[c]), byteDest[ch.shift / 8] = static_cast<uint16_t>(w.w[3 + c]);
    }
    if (bytes) {
      // Each pixel spans two 16-bit lanes, so the pattern repeats every two entries: bytes 0 and 2
      // in the even arrays, bytes 1 and 3 in the odd ones.
      for (int i = 0; i < 16; i += 2) {
        lanes_.sourceEven[i] = byteSource[0], lanes_.sourceEven[i + 1] = byteSource[2];
        lanes_.sourceOdd[i] = byteSource[1], lanes_.sourceOdd[i + 1] = byteSource[3];
        lanes_.destEven[i] = byteDest[0], lanes_.destEven[i + 1] = byteDest[2];
        lanes_.destOdd[i] = byteDest[1], lanes_.destOdd[i + 1] = byteDest[3];
      }
      path_ = Path::kBytes32;
    }
    return;
  }
  for (int c = 0; c < 3; ++c) {
    Channel ch = Channel::Of(masks[c]);
    // A result is taken from bit 8 of the sum upward, so a channel wider than 8 bits would need
    // bits that a 16-bit lane has lost. Such masks, or ones reaching past bit 15, stay on the
    // generic path.
    if (ch.width > 8 || ch.shift + ch.width > 16) return;
    lanes_.shift[c] = static_cast<uint16_t>(ch.shift);
    lanes_.mask[c] = static_cast<uint16_t>(ch.width == 0 ? 0 : (1u << ch.width) - 1);
    lanes_.source[c] = static_cast<uint16_t>(w.w[c]);
    lanes_.dest[c] = static_cast<uint16_t>(w.w[3 + c]);
  }
  path_ = Path::kWords16;
}

void RowBlender::Blend(uint8_t* d, const uint8_t* s, int n) const {
  // Also protects the keyed 24-bit path, which reads a last pixel unconditionally.
  if (n <= 0) return;
  switch (path_) {
    case Path::kNone: return;
    case Path::kBytes32: BlendBytes32(d, s, n, lanes_, keyed_, key_, keyMask_); return;
    case Path::kWords16:
      BlendWords16(d, s, n, lanes_, keyed_, static_cast<uint16_t>(key_), static_cast<uint16_t>(keyMask_));
      return;
    case Path::kBytes24: {
      const uint16_t w[6] = {static_cast<uint16_t>(weights_.w[0]), static_cast<uint16_t>(weights_.w[1]),
                             static_cast<uint16_t>(weights_.w[2]), static_cast<uint16_t>(weights_.w[3]),
                             static_cast<uint16_t>(weights_.w[4]), static_cast<uint16_t>(weights_.w[5])};
      if (keyed_) BlendBytes24Keyed(d, s, n, w, key_);
      else BlendBytes24(d, s, n, w);
      return;
    }
    case Path::kGeneric: {
      int bpp = format_.BytesPerPixel();
      const uint32_t* key = keyed_ ? &key_ : nullptr;
      for (int i = 0; i < n; ++i) {
        auto o = BlendPixel(format_, Load(s + i * bpp, bpp), Load(d + i * bpp, bpp), weights_, key);
        if (o) Store(d + i * bpp, *o, bpp);
      }
      return;
    }
  }
}

BrightnessTable::BrightnessTable(int32_t b) {
  // Cut to a byte, so products wrap as in the 24-bit blend: with b = 128 the value 200 becomes
  // 100, with b = 512 it becomes 400 - 256 = 144.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>((static_cast<int64_t>(i) * b) >> 8);
}

void BrightenBytes(const BrightnessTable& table, uint8_t* bytes, int n) {
  for (int i = 0; i < n; ++i) bytes[i] = table.t[bytes[i]];
}

}  // namespace tv
