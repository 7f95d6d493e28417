// Scrambled files: the tag "QPK1", then every byte with its nibbles swapped
// and combined with a one-byte key.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tv {

inline constexpr char kScrambleTag[4] = {'Q', 'P', 'K', '1'};
inline constexpr size_t kScrambleTagSize = 4;
inline constexpr uint8_t kScrambleKey = 0xA5;

bool HasScrambleTag(const uint8_t* data, size_t size);

// In place, on the bytes that follow the tag.
void Unscramble(uint8_t* data, size_t size);
void Scramble(uint8_t* data, size_t size);

constexpr uint8_t UnscrambleByte(uint8_t b) { return static_cast<uint8_t>(((b & 0x0F) << 4 | b >> 4) ^ kScrambleKey); }
constexpr uint8_t ScrambleByte(uint8_t y) {
  uint8_t x = y ^ kScrambleKey;
  return static_cast<uint8_t>((x & 0x0F) << 4 | x >> 4);
}

}  // namespace tv
