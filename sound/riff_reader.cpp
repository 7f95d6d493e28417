/*
 * Walks chunk headers in a memory image: ChunkAt decodes one header, and the finders follow Next()
 * until an id matches or no whole header is left.
 */
#include "sound/riff_reader.h"

#include <algorithm>
#include <cstring>

namespace tv {
namespace {
// The top byte is widened first, because shifting 0x80 or more by 24 would overflow int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
}  // namespace

std::optional<RiffChunk> RiffReader::ChunkAt(uint64_t at, uint32_t end) const {
  if (at + 8 > end) return std::nullopt;
  RiffChunk c;
  c.offset = static_cast<uint32_t>(at + 8);
  c.claimed = Le32(image_ + at + 4);
  // A chunk claiming 1000 bytes with 200 left gets size 200, while Next() still uses 1000 and ends
  // the walk.
  c.size = std::min<uint32_t>(c.claimed, end - c.offset);
  return c;
}

std::optional<RiffChunk> RiffReader::FindForm(const char formType[4]) const {
  uint64_t at = 0;
  while (auto c = ChunkAt(at, size_)) {
    if (std::memcmp(image_ + at, "RIFF", 4) == 0 && c->size >= 4 &&
        std::memcmp(image_ + c->offset, formType, 4) == 0) {
      RiffChunk form = *c;
      form.offset += 4;
      form.size -= 4;
      form.claimed = form.claimed >= 4 ? form.claimed - 4 : 0;
      return form;
    }
    at = c->Next();
  }
  return std::nullopt;
}

std::optional<RiffChunk> RiffReader::FindChunk(const char id[4], uint64_t from, uint32_t end) const {
  end = std::min(end, size_);
  uint64_t at = from;
  while (auto c = ChunkAt(at, end)) {
    if (std::memcmp(image_ + at, id, 4) == 0) return c;
    at = c->Next();
  }
  return std::nullopt;
}

}  // namespace tv
