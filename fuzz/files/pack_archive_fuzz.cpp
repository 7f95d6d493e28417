// An archive file of any bytes: its directory is parsed and every member it
// names is looked up and decoded as the reader does, checks included.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/lzss.h"
#include "files/pack_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  if (size >= tv::kPackHeaderSize) {
    uint8_t header[tv::kPackHeaderSize];
    std::copy(data, data + tv::kPackHeaderSize, header);
    file = file.first(tv::PackIndex::HeadSize(header, size));
  }
  std::optional<tv::PackIndex> index = tv::PackIndex::Parse(file);
  if (!index) return 0;
  size_t decoded = 0;
  for (const tv::PackEntry& e : index->Entries()) {
    if (index->Find(e.name) == nullptr) __builtin_trap();  // every name finds an entry
    if (uint64_t(e.offset) + e.stored > size) continue;
    if (e.Compressed() && e.size > tv::LzssMaxExpandedSize(e.stored)) continue;
    if ((decoded += e.size) > (size_t(1) << 24)) break;
    std::vector<uint8_t> out(e.size);
    tv::DecodeMember(e, {data + e.offset, e.stored}, out.data());
  }
  return 0;
}
