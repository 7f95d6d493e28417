// Chunk offsets and sizes of a RIFF image in memory, walked the way the
// multimedia file functions walk them: a form is looked for among the
// top-level chunks, a chunk inside a form from the current position on, and
// every size is kept within the image.
#pragma once

#include <cstdint>
#include <optional>

namespace tv {

struct RiffChunk {
  uint32_t offset = 0;  // of the chunk's data
  uint32_t size = 0;    // clamped to what the image holds
  uint32_t claimed = 0; // as the header says
  uint32_t End() const { return offset + size; }
  // Where the next chunk header starts (odd sizes are padded).
  uint64_t Next() const { return static_cast<uint64_t>(offset) + claimed + (claimed & 1); }
};

class RiffReader {
 public:
  RiffReader(const uint8_t* image, uint32_t size) : image_(image), size_(size) {}

  // The first top-level "RIFF" chunk of the given form type; its data
  // starts after the form type.
  std::optional<RiffChunk> FindForm(const char formType[4]) const;
  // The first chunk with this id in [from, end) of the parent.
  std::optional<RiffChunk> FindChunk(const char id[4], uint64_t from, uint32_t end) const;

 private:
  std::optional<RiffChunk> ChunkAt(uint64_t at, uint32_t end) const;
  const uint8_t* image_;
  uint32_t size_;
};

}  // namespace tv
