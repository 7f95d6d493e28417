/*
 * Builds a pack archive in memory: header, a directory of fixed-size entries, then the members'
 * data one after another. The directory is reserved at full size first, and each entry is filled
 * in as its data is appended. On an error the result carries a message and no bytes.
 */
#include "tools/qorpack/pack_writer.h"

#include <cstring>

#include "files/lzss.h"

namespace tv {
namespace {

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// A name as long as the field is already too long, as its terminating zero needs a byte. No
// members at all give kEx.
PackKind KindForNames(const std::vector<PackSource>& members) {
  for (const PackSource& m : members)
    if (m.name.size() >= LayoutOf(PackKind::kEx).nameSize) return PackKind::kDx;
  return PackKind::kEx;
}

PackResult WritePack(PackKind kind, const std::vector<PackSource>& members) {
  const PackLayout& layout = LayoutOf(kind);
  PackResult result;
  if (members.size() > 0xFFFFFFFFu / layout.entrySize) return {{}, "too many members"};
  uint64_t directoryEnd = kPackHeaderSize + uint64_t(members.size()) * layout.entrySize;
  std::vector<uint8_t>& out = result.bytes;
  // The zeros also serve as the padding and the end of each name.
  out.assign(directoryEnd, 0);
  std::memcpy(out.data(), layout.magic, kPackMagicSize);
  PutLe32(out.data() + kPackMagicSize, static_cast<uint32_t>(members.size()));

  for (size_t i = 0; i < members.size(); ++i) {
    const PackSource& m = members[i];
    // The name field keeps a terminating zero.
    if (m.name.empty() || m.name.size() >= layout.nameSize || m.name.find('\0') != std::string::npos)
      return {{}, "name does not fit the archive kind: " + m.name};
    if (m.data.size() > 0xFFFFFFFEu) return {{}, "member too large: " + m.name};
    std::vector<uint8_t> code;
    // Equal sizes mean "stored as it is", so code must be strictly smaller.
    if (layout.storedSize && !m.data.empty()) code = LzssCompress(m.data);
    // The code is empty for kinds without a stored size and for empty members, which are then
    // stored plainly.
    bool compressed = !code.empty() && code.size() < m.data.size();
    const std::vector<uint8_t>& stored = compressed ? code : m.data;
    if (out.size() + stored.size() > 0xFFFFFFFFu) return {{}, "archive larger than 4 GiB"};

    // Worked out anew for each member, because the insert below may move the buffer.
    uint8_t* entry = out.data() + kPackHeaderSize + i * layout.entrySize;
    std::memcpy(entry, m.name.data(), m.name.size());
    uint8_t* fields = entry + layout.nameSize;
    // The present end of the archive is the member's offset, so this must come before the insert.
    PutLe32(fields, static_cast<uint32_t>(out.size()));
    PutLe32(fields + 4, static_cast<uint32_t>(m.data.size()));
    if (layout.storedSize) PutLe32(fields + 8, static_cast<uint32_t>(stored.size()));
    out.insert(out.end(), stored.begin(), stored.end());
  }
  return result;
}

}  // namespace tv
