#include "files/host_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/paths.h"
#include "files/shift_jis.h"
#include "files/text_stream.h"
#include "files/write_overlay.h"

namespace tv {

std::string HostWorkingDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  return ::getcwd(buffer.data(), buffer.size()) != nullptr ? std::string(buffer.data()) : std::string();
}

std::string HostTemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != 0 ? dir : "/tmp";
}

namespace {

HostFileStamp StampOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

int HostOpenForReading(std::string_view systemPath, HostFileStamp& stamp) {
  std::string direct = HostDirectPath(systemPath);
  if (direct.empty()) return -1;
  int fd = ::open(OverlayReadPath(direct).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    // Spelled differently on disk, perhaps.
    std::string found = HostFindSpelling(systemPath);
    if (found != direct) fd = ::open(OverlayReadPath(found).c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  stamp = StampOf(st);
  return fd;
}

bool HostStampOf(const std::string& hostPath, HostFileStamp& stamp) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return false;
  stamp = StampOf(st);
  return true;
}

bool IsSettled(const HostFileStamp& stamp) {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  int64_t nowNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  return nowNs - stamp.modifiedNs > kSettleNs;
}

bool HostReadAt(int fd, void* buffer, size_t count, uint64_t offset) {
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    ssize_t n = ::pread(fd, out, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    count -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

int HostClose(int fd) { return ::close(fd); }

namespace {

bool WriteAll(int fd, const void* data, size_t count) {
  auto* in = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t n = ::write(fd, in, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    in += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// A name beside `target` that no other writer picks.
std::string NameNextTo(const std::string& target) {
  static std::atomic<unsigned> serial{0};
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".new";
}

// A fresh file beside `target`, with the mode a new file would get.
int CreateBeside(const std::string& target, std::string& tempPath) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    tempPath = NameNextTo(target);
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::string FolderOf(const std::string& target) {
  size_t slash = target.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
}

int CreateUnnamedBeside(const std::string& target) {
#ifdef O_TMPFILE
  return ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  return -1;
#endif
}

// Gives the finished unnamed file a fresh name beside `target`.
bool NameBeside(int fd, const std::string& target, std::string& tempPath) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    tempPath = NameNextTo(target);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

int HostReplaceFile(const std::string& hostPath, const void* data, size_t count) {
  if (hostPath.empty()) return 1;
  std::string target = OverlayWritePath(hostPath);
  struct stat st;
  bool existed = ::lstat(target.c_str(), &st) == 0;
  if (existed && S_ISLNK(st.st_mode)) {
    // Replace what the link points at, not the link.
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
    existed = ::stat(target.c_str(), &st) == 0;
  }
  // A file we may not write stays as it is, though its folder would let us
  // put another in its place.
  if (existed && (S_ISDIR(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) return 1;

  // The new content is written to an unnamed file in the same folder where
  // the file system has them, so a kill while writing leaves nothing behind;
  // it gets its name beside the target only once it is complete.
  std::string temp;
  bool unnamed = true;
  int fd = CreateUnnamedBeside(target);
  if (fd < 0) {
    unnamed = false;
    fd = CreateBeside(target, temp);
  }
  if (fd < 0) {
    // A directory we may not add to can still hold a file we may rewrite.
    if (!existed || (errno != EACCES && errno != EPERM && errno != EROFS)) return 1;
    fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return 1;
    if (!WriteAll(fd, data, count)) {
      ::close(fd);
      return 2;
    }
    return ::close(fd) == 0 ? 0 : 3;
  }
  if (existed) ::fchmod(fd, st.st_mode & 07777);
  if (!WriteAll(fd, data, count) || ::fsync(fd) != 0) {
    ::close(fd);
    if (!unnamed) ::unlink(temp.c_str());
    return 2;
  }
  if (unnamed) {
    // Named and renamed at once, so the name lives for as short as it can.
    bool placed = NameBeside(fd, target, temp);
    if (placed && ::rename(temp.c_str(), target.c_str()) != 0) {
      ::unlink(temp.c_str());
      placed = false;
    }
    return ::close(fd) == 0 && placed ? 0 : 3;
  }
  if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return 3;
  }
  return 0;
}

std::string HostCreateTemporaryFile(std::string_view prefix) {
  std::string path = HostTemporaryDirectory() + "/" + std::string(prefix) + "XXXXXX";
  int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

bool HostRemoveFile(const std::string& hostPath) {
  return !hostPath.empty() && ::unlink(OverlayReadPath(hostPath).c_str()) == 0;
}

std::FILE* HostOpenStream(const std::string& hostPath, const char* mode) {
  if (hostPath.empty() || mode == nullptr) return nullptr;
  std::string binary;
  bool text = true;
  for (const char* m = mode; *m; ++m) {
    if (*m == 'b') text = false;
    if (*m != 't' && *m != 'b') binary += *m;
  }
  binary += 'b';
  bool writes = binary.find_first_of("wa+") != std::string::npos;
  std::string path = writes ? OverlayWritePath(hostPath) : OverlayReadPath(hostPath);
  std::FILE* f = std::fopen(path.c_str(), binary.c_str());
  if (f == nullptr || !text) return f;
  std::FILE* wrapped = WrapTextStream(f, binary.c_str());
  if (wrapped == nullptr) std::fclose(f);
  return wrapped;
}

}  // namespace tv
