/*
 * Turns the start of an archive into a searchable directory and restores members from their stored
 * bytes. The magic picks a layout, whose sizes decide both how much of the file HeadSize asks for
 * and how Parse steps through it. Parse fills a list in file order and a map from lowercased names
 * to list positions; Find folds its argument the same way.
 */
#include "files/pack_format.h"

#include <algorithm>
#include <cstring>

#include "files/lzss.h"
#include "files/shift_jis.h"

namespace tv {
namespace {

uint32_t LoadLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

// Indexes by the enum's value, so kPackLayouts must keep the order of PackKind.
const PackLayout& LayoutOf(PackKind kind) { return kPackLayouts[static_cast<int>(kind)]; }

const PackLayout* LayoutOfMagic(const uint8_t* magic) {
  for (const PackLayout& layout : kPackLayouts)
    if (std::memcmp(magic, layout.magic, kPackMagicSize) == 0) return &layout;
  return nullptr;
}

uint64_t PackIndex::HeadSize(const uint8_t (&header)[kPackHeaderSize], uint64_t fileSize) {
  const PackLayout* layout = LayoutOfMagic(header);
  if (layout == nullptr) return std::min<uint64_t>(kPackHeaderSize, fileSize);
  // Widened to 64 bits before multiplying, so a huge count cannot wrap. Three 40-byte entries give
  // 12 + 120 = 132.
  uint64_t wanted = kPackHeaderSize + uint64_t(LoadLe32(header + kPackMagicSize)) * layout->entrySize;
  return std::min(wanted, fileSize);
}

std::optional<PackIndex> PackIndex::Parse(std::span<const uint8_t> head) {
  if (head.size() < kPackHeaderSize) return std::nullopt;
  const PackLayout* layout = LayoutOfMagic(head.data());
  if (layout == nullptr) return std::nullopt;
  PackIndex index;
  index.kind_ = layout->kind;
  uint64_t count = LoadLe32(head.data() + kPackMagicSize);
  // Only whole entries are taken: a 100-byte head with 40-byte entries yields at most (100 - 12) /
  // 40 = 2.
  count = std::min<uint64_t>(count, (head.size() - kPackHeaderSize) / layout->entrySize);
  index.entries_.reserve(count);
  index.byFoldedName_.reserve(count);
  const uint8_t* e = head.data() + kPackHeaderSize;
  for (uint64_t i = 0; i < count; ++i, e += layout->entrySize) {
    PackEntry entry;
    const uint8_t* fields = e + layout->nameSize;
    auto* name = reinterpret_cast<const char*>(e);
    // A name may fill its field with no terminating zero.
    entry.name.assign(name, strnlen(name, layout->nameSize));
    entry.offset = LoadLe32(fields);
    entry.size = LoadLe32(fields + 4);
    entry.stored = layout->storedSize ? LoadLe32(fields + 8) : entry.size;
    index.byFoldedName_.try_emplace(SjisAsciiLower(entry.name), static_cast<uint32_t>(i));
    index.entries_.push_back(std::move(entry));
  }
  return index;
}

const PackEntry* PackIndex::Find(std::string_view memberName) const {
  auto it = byFoldedName_.find(SjisAsciiLower(memberName));
  return it == byFoldedName_.end() ? nullptr : &entries_[it->second];
}

bool DecodeMember(const PackEntry& entry, std::span<const uint8_t> stored, uint8_t* out) {
  // The copy below relies on this: uncompressed means size equals stored.
  if (stored.size() != entry.stored) return false;
  if (!entry.Compressed()) {
    if (entry.size > 0) std::memcpy(out, stored.data(), entry.size);
    return true;
  }
  return LzssExpand(stored, out, entry.size);
}

}  // namespace tv
