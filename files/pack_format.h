// Pack archives: a 12-byte header (8-byte magic, entry count), fixed-size
// directory entries, then member data at the offsets the entries give. All
// numbers are little-endian 32-bit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

enum class PackKind : uint8_t { kPack, kEx, kDx };

struct PackLayout {
  PackKind kind;
  char magic[9];
  uint32_t entrySize;
  uint32_t nameSize;
  bool storedSize;  // entries carry a stored size: members may be compressed
};

inline constexpr PackLayout kPackLayouts[] = {
    {PackKind::kPack, "qorupack", 40, 32, false},
    {PackKind::kEx, "qorupkEx", 44, 32, true},
    {PackKind::kDx, "qorupkDx", 268, 256, true},
};
inline constexpr uint32_t kPackMagicSize = 8;
inline constexpr uint32_t kPackHeaderSize = 12;

const PackLayout& LayoutOf(PackKind kind);
// The layout whose magic the 8 bytes are exactly.
const PackLayout* LayoutOfMagic(const uint8_t* magic);

struct PackEntry {
  std::string name;  // as stored: Shift-JIS, backslashes between components
  uint32_t offset = 0;
  uint32_t size = 0;    // expanded
  uint32_t stored = 0;  // bytes in the file
  bool Compressed() const { return size != stored; }
};

// The directory of one archive, looked up by member name without regard to
// ASCII case; of equal names the first entry wins.
class PackIndex {
 public:
  // From the bytes at the start of an archive file; nullopt when they do not
  // begin with a known magic and a count. Entries past the end of `head` are
  // missing, as if the file ended there.
  static std::optional<PackIndex> Parse(std::span<const uint8_t> head);

  // Bytes of the file Parse needs for an archive whose header is `header`:
  // the header and the whole directory, no more than `fileSize`.
  static uint64_t HeadSize(const uint8_t (&header)[kPackHeaderSize], uint64_t fileSize);

  PackKind Kind() const { return kind_; }
  const std::vector<PackEntry>& Entries() const { return entries_; }
  const PackEntry* Find(std::string_view memberName) const;

 private:
  PackKind kind_ = PackKind::kPack;
  std::vector<PackEntry> entries_;
  std::unordered_map<std::string, uint32_t> byFoldedName_;
};

// A member's content from its stored bytes into `out` (entry.size bytes):
// copied, or expanded when compressed. False for a broken code.
bool DecodeMember(const PackEntry& entry, std::span<const uint8_t> stored, uint8_t* out);

}  // namespace tv
