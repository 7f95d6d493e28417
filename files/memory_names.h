// Names of the form "!address,count" read a stretch of script memory in
// place. The script machine, above this layer, says what a script may read
// and where it lies; until it does, such names read nothing.
#pragma once

#include <cstdint>

namespace tv {

struct MemoryNameReader {
  bool (*readable)(uint32_t address, uint32_t count) = nullptr;
  uint8_t* (*at)(uint32_t address) = nullptr;
};

void SetMemoryNameReader(MemoryNameReader reader);
const MemoryNameReader& CurrentMemoryNameReader();

}  // namespace tv
