/*
 * Holds one process-wide memory name reader, which the setter replaces whole.
 */
#include "files/memory_names.h"

namespace tv {
namespace {
MemoryNameReader gReader;
}

void SetMemoryNameReader(MemoryNameReader reader) { gReader = reader; }
const MemoryNameReader& CurrentMemoryNameReader() { return gReader; }

}  // namespace tv
