/*
 * Walks up from a missing file's path and tries the archive named after each directory until one
 * holds the member. An archive's index comes from the cache, or straight from ReadPackIndex when
 * no cache is passed. A hit hands the open descriptor to the caller; a miss closes it before the
 * next level.
 */
#include "files/archive_search.h"

#include <vector>

#include "files/paths.h"

namespace tv {

PackIndexCache& PackIndexCache::Shared() {
  static PackIndexCache cache;
  return cache;
}

std::shared_ptr<const PackIndex> ReadPackIndex(int fd, uint64_t fileSize) {
  uint8_t header[kPackHeaderSize];
  if (fileSize < kPackHeaderSize || !HostReadAt(fd, header, sizeof header, 0)) return nullptr;
  std::vector<uint8_t> head(PackIndex::HeadSize(header, fileSize));
  if (!HostReadAt(fd, head.data(), head.size(), 0)) return nullptr;
  std::optional<PackIndex> index = PackIndex::Parse(head);
  return index ? std::make_shared<const PackIndex>(std::move(*index)) : nullptr;
}

std::shared_ptr<const PackIndex> PackIndexCache::Get(int fd, const HostFileStamp& stamp) {
  FileId id{stamp.device, stamp.inode};
  {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(id);
    if (it != slots_.end() && it->second.settled && it->second.stamp == stamp) return it->second.index;
  }
  // Read outside the lock, so a slow disk does not hold up other threads; two may read the same
  // archive, and the later store stays.
  std::shared_ptr<const PackIndex> index = ReadPackIndex(fd, stamp.size);
  std::lock_guard lock(mutex_);
  // A full map is emptied whole, but refreshing a known archive never triggers that. Indexes
  // already handed out live on through their shared pointers.
  if (slots_.size() >= kMaxArchives && slots_.find(id) == slots_.end()) slots_.clear();
  // A null index is stored too, so a settled file that is no archive is not parsed again.
  slots_[id] = Slot{stamp, IsSettled(stamp), index};
  return index;
}

std::optional<ArchiveHit> FindInArchives(std::string_view fullPath, PackIndexCache* cache) {
  std::string dir(fullPath);
  // Each level shortens the path; the bound only guards against a path the
  // parent rule cannot shorten.
  for (size_t level = 0; level <= fullPath.size(); ++level) {
    GetParentPath(dir);
    std::string above = dir;
    GetParentPath(above);
    if (above == dir || dir.size() > fullPath.size()) return std::nullopt;
    std::string_view member = fullPath.substr(dir.size());
    dir.back() = '.';
    dir += "dat";

    HostFileStamp stamp;
    int fd = HostOpenForReading(dir, stamp);
    if (fd < 0) continue;
    std::shared_ptr<const PackIndex> index = cache != nullptr ? cache->Get(fd, stamp) : ReadPackIndex(fd, stamp.size);
    const PackEntry* entry = index ? index->Find(member) : nullptr;
    if (entry == nullptr) {
      HostClose(fd);
      continue;
    }
    return ArchiveHit{fd, stamp.size, *entry};
  }
  return std::nullopt;
}

}  // namespace tv
