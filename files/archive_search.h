// Finding a file that is not on disk in the archives of the directories
// above it: for C:\g\a\b\x.bmp the member x.bmp of C:\g\a\b.dat, then
// b\x.bmp of C:\g\a.dat, then a\b\x.bmp of C:\g.dat; the drive root's archive
// is never asked. Archives that cannot be read, have an unknown magic or lack
// the member are passed over.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "files/host_file_system.h"
#include "files/pack_format.h"

namespace tv {

// Directories of archives already read, each kept while the archive file
// stays the same one at the same size and modification time (and had not
// changed just before it was read), so a read from an archive costs one
// open and one read like a loose file.
class PackIndexCache {
 public:
  static PackIndexCache& Shared();

  // The directory of the open archive `fd`; null when it is not an archive.
  std::shared_ptr<const PackIndex> Get(int fd, const HostFileStamp& stamp);

 private:
  struct Slot {
    HostFileStamp stamp;
    bool settled;
    std::shared_ptr<const PackIndex> index;
  };
  struct FileId {
    uint64_t device, inode;
    bool operator==(const FileId&) const = default;
  };
  struct FileIdHash {
    size_t operator()(const FileId& id) const { return std::hash<uint64_t>()(id.inode * 31 + id.device); }
  };
  static constexpr size_t kMaxArchives = 64;
  std::mutex mutex_;
  std::unordered_map<FileId, Slot, FileIdHash> slots_;
};

// The directory of an open archive, read from the file.
std::shared_ptr<const PackIndex> ReadPackIndex(int fd, uint64_t fileSize);

struct ArchiveHit {
  int fd = -1;  // the open archive; the caller closes it
  uint64_t fileSize = 0;
  PackEntry entry;
};

// `fullPath` as MakeFullPath gives it. Without a cache every archive on the
// way is read again.
std::optional<ArchiveHit> FindInArchives(std::string_view fullPath, PackIndexCache* cache = &PackIndexCache::Shared());

}  // namespace tv
