#include "files/lzss.h"

#include <algorithm>
#include <array>

namespace tv {
namespace {

constexpr uint32_t kRing = 4096;
constexpr uint32_t kMaxMatch = 18;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kStart = kRing - kMaxMatch;  // where the first byte goes

}  // namespace

bool LzssExpand(std::span<const uint8_t> in, uint8_t* out, uint32_t outSize) {
  std::array<uint8_t, kRing> ring{};
  uint32_t r = kStart;
  size_t at = 0;
  uint32_t left = outSize;
  uint32_t flags = 0;
  while (left > 0) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (at >= in.size()) return false;
      flags = in[at++] | 0xFF00u;
    }
    if (flags & 1) {
      if (at >= in.size()) return false;
      uint8_t c = in[at++];
      *out++ = c;
      if (--left == 0) break;
      ring[r] = c;
      r = (r + 1) & (kRing - 1);
    } else {
      if (at + 2 > in.size()) return false;
      uint32_t b0 = in[at], b1 = in[at + 1];
      at += 2;
      uint32_t p = b0 | ((b1 & 0xF0) << 4);
      uint32_t length = (b1 & 0x0F) + kMinMatch;
      for (uint32_t k = 0; k < length; ++k) {
        uint8_t c = ring[(p + k) & (kRing - 1)];
        *out++ = c;
        if (--left == 0) break;
        ring[r] = c;
        r = (r + 1) & (kRing - 1);
      }
    }
  }
  return true;
}

// Greedy matching over hash chains of three-byte prefixes. The input is
// seen as preceded by the ring's initial zeros, so runs of zeros at the
// start compress too. Output byte i lands at ring position kStart + i; a
// match that starts up to kRing bytes back is still in the ring when each of
// its bytes is copied, overlapping ones included.
std::vector<uint8_t> LzssCompress(std::span<const uint8_t> data) {
  constexpr uint32_t kPad = kRing;
  constexpr uint32_t kHashBits = 12;
  constexpr uint32_t kChainLimit = 256;
  constexpr size_t kLinkMask = 2 * kRing - 1;  // links older than the ring are never followed
  std::vector<uint8_t> buf(kPad + data.size(), 0);
  std::copy(data.begin(), data.end(), buf.begin() + kPad);
  const size_t end = buf.size();

  std::vector<int64_t> head(size_t(1) << kHashBits, -1);
  std::vector<int64_t> prev(kLinkMask + 1, -1);
  auto hash = [&](size_t i) {
    return ((uint32_t(buf[i]) << 10) ^ (uint32_t(buf[i + 1]) << 5) ^ buf[i + 2]) & ((1u << kHashBits) - 1);
  };
  auto insert = [&](size_t i) {
    if (i + kMinMatch > end) return;
    uint32_t h = hash(i);
    prev[i & kLinkMask] = head[h];
    head[h] = static_cast<int64_t>(i);
  };
  // The last few zeros of the padding are enough for a run of zeros at the
  // start to match at full length.
  for (size_t i = kPad - kMaxMatch; i < kPad; ++i) insert(i);

  std::vector<uint8_t> out;
  out.reserve(data.size() / 2 + 16);
  size_t flagAt = 0;
  unsigned items = 8;
  auto beginItem = [&](bool literal) {
    if (items == 8) {
      flagAt = out.size();
      out.push_back(0);
      items = 0;
    }
    if (literal) out[flagAt] |= static_cast<uint8_t>(1u << items);
    ++items;
  };

  size_t i = kPad;
  while (i < end) {
    uint32_t bestLength = 0;
    size_t bestAt = 0;
    uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, end - i));
    if (limit >= kMinMatch) {
      uint32_t chain = 0;
      for (int64_t c = head[hash(i)]; c >= 0 && chain < kChainLimit; c = prev[static_cast<size_t>(c) & kLinkMask], ++chain) {
        size_t cand = static_cast<size_t>(c);
        if (i - cand > kRing) break;
        uint32_t length = 0;
        while (length < limit && buf[cand + length] == buf[i + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestAt = cand;
          if (length == limit) break;
        }
      }
    }
    if (bestLength >= kMinMatch) {
      beginItem(false);
      uint32_t p = static_cast<uint32_t>((kStart + (bestAt - kPad)) & (kRing - 1));
      out.push_back(static_cast<uint8_t>(p & 0xFF));
      out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (bestLength - kMinMatch)));
      for (uint32_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      beginItem(true);
      out.push_back(buf[i]);
      insert(i);
      ++i;
    }
  }
  return out;
}

}  // namespace tv
