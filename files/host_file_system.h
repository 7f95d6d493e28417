// The host side of the file layer: the one place that speaks POSIX. System
// paths reach it already mapped with HostPathFromSystem (paths.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tv {

// The process's working directory as a host path; empty when unknown.
std::string HostWorkingDirectory();
// The host's directory for temporary files ($TMPDIR, else /tmp).
std::string HostTemporaryDirectory();

// A host file's identity and version, for caches that must notice when the
// file is replaced or rewritten.
struct HostFileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const HostFileStamp&) const = default;
};

// A host file or directory that changed this long ago or longer cannot
// change again within the same timestamp, even on file systems with coarse
// times: a cache validated by the stamp may trust it.
inline constexpr int64_t kSettleNs = 2'000'000'000;
bool IsSettled(const HostFileStamp& stamp);
bool HostStampOf(const std::string& hostPath, HostFileStamp& stamp);

// The host path a system path names as spelled, with no look at the disk:
// Shift-JIS components as UTF-8 where they convert. Empty for network paths.
std::string HostDirectPath(std::string_view systemPath);
// HostPathFromSystem for a path whose direct spelling is known to be missing.
std::string HostFindSpelling(std::string_view systemPath);

// The regular file a full system path names, opened for reading, found as
// HostPathFromSystem finds it; -1 when there is none (a directory is not a
// file here).
int HostOpenForReading(std::string_view systemPath, HostFileStamp& stamp);
// Exactly `count` bytes at `offset`; false on an error or a short file.
bool HostReadAt(int fd, void* buffer, size_t count, uint64_t offset);
// 0, or the error of close.
int HostClose(int fd);

// Replaces the file with `count` bytes so that a crash or a full disk leaves
// either the old file or the new one, never a part: the data goes to a file
// beside it, which is renamed over the old one. Results as CFile::Write:
// 0 ok, 1 cannot create, 2 write failed, 3 close failed.
int HostReplaceFile(const std::string& hostPath, const void* data, size_t count);

// A new empty file in the temporary directory whose name starts with
// `prefix`; its host path, or empty on failure.
std::string HostCreateTemporaryFile(std::string_view prefix);
bool HostRemoveFile(const std::string& hostPath);

// fopen with the modes of the system's C library: without "b" the stream is
// a text stream, whose "\n" is CR LF in the file.
std::FILE* HostOpenStream(const std::string& hostPath, const char* mode);

}  // namespace tv
