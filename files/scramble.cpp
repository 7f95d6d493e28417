/*
 * Recognises the tag and transforms buffers in place, each byte independently of its neighbours.
 */
#include "files/scramble.h"

#include <cstring>

namespace tv {

bool HasScrambleTag(const uint8_t* data, size_t size) {
  return size >= kScrambleTagSize && std::memcmp(data, kScrambleTag, kScrambleTagSize) == 0;
}

void Unscramble(uint8_t* data, size_t size) {
  // For example, 0x4E swaps to 0xE4, and 0xE4 ^ 0xA5 is 0x41.
  for (size_t i = 0; i < size; ++i) data[i] = UnscrambleByte(data[i]);
}

void Scramble(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] = ScrambleByte(data[i]);
}

}  // namespace tv
