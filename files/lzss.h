// The LZSS code of compressed archive members: a 4096-byte ring window,
// literals and references of 3 to 18 bytes, eight items to a flag byte whose
// set bits mark literals, least significant bit first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tv {

// Fills exactly `outSize` bytes. False when the code ends first; nothing
// past `in` is ever read and nothing past `outSize` written.
bool LzssExpand(std::span<const uint8_t> in, uint8_t* out, uint32_t outSize);

// The code of `data`, as LzssExpand reads it. It can be longer than `data`.
std::vector<uint8_t> LzssCompress(std::span<const uint8_t> data);

// The most bytes a code of `codeSize` bytes can expand to: eight references
// of 18 bytes for every 17 bytes of code.
constexpr uint64_t LzssMaxExpandedSize(uint64_t codeSize) { return (codeSize + 16) / 17 * 144; }

}  // namespace tv
