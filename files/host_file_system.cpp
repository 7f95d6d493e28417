#include "files/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/paths.h"
#include "files/shift_jis.h"
#include "files/text_stream.h"

namespace tv {
namespace {

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool Exists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Host names are UTF-8, whose bytes above 0x7F are never letters; a raw
// Shift-JIS name must keep its trail bytes, which can look like letters.
std::string Fold(std::string_view name, bool sjis) {
  if (sjis) return SjisAsciiLower(name);
  std::string out(name);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

// The entry of `dir` equal to `name` without regard to ASCII case; of
// several, the least in byte order, so the choice does not depend on the
// order the directory lists them in.
std::string FindFolded(const std::string& dir, std::string_view name, bool sjis) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string want = Fold(name, sjis), found;
  while (const dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry.size() == want.size() && Fold(entry, sjis) == want && (found.empty() || entry < found)) found = entry;
  }
  ::closedir(d);
  return found;
}

// The host spellings of one system component, best first.
struct Spellings {
  std::string utf8;  // empty when the bytes are not valid Shift-JIS
  std::string raw;
  const std::string& Preferred() const { return utf8.empty() ? raw : utf8; }
};

Spellings SpellingsOf(const std::string& sjis) {
  if (IsAscii(sjis)) return {sjis, sjis};
  std::string utf8 = Utf8FromSjis(sjis);
  if (SjisFromUtf8(utf8) != sjis) utf8.clear();
  return {utf8, sjis};
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir == "/" ? "/" + name : dir + "/" + name;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string HostWorkingDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  return ::getcwd(buffer.data(), buffer.size()) != nullptr ? std::string(buffer.data()) : std::string();
}

std::string HostTemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != 0 ? dir : "/tmp";
}

std::string SystemNameFromHost(std::string_view hostPath) {
  std::string out = "Z:";
  size_t i = 0;
  while (i <= hostPath.size()) {
    size_t end = std::min(hostPath.find('/', i), hostPath.size());
    std::string_view part = hostPath.substr(i, end - i);
    if (!part.empty()) {
      // A name that Shift-JIS cannot hold stays as its bytes; the way back
      // tries those too.
      std::string sjis = SjisFromUtf8(part);
      out += '\\';
      out += IsAscii(part) || Utf8FromSjis(sjis) != part ? std::string(part) : sjis;
    }
    i = end + 1;
  }
  if (out == "Z:") out += '\\';
  return out;
}

std::string SystemPathFromHost(std::string_view hostPath) {
  std::string out = SystemNameFromHost(hostPath);
  if (out.back() != '\\') out += '\\';
  return out;
}

std::string HostPathFromSystem(std::string_view systemPath) {
  std::string_view p = systemPath;
  // Network shares have no place on this host.
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) return {};
  bool absolute = false;
  if (p.size() >= 2 && p[1] == ':' && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z')) {
    p.remove_prefix(2);  // the host's root is the one drive
    absolute = true;
  }
  if (!p.empty() && IsSeparator(p[0])) absolute = true;

  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i < p.size(); ++i) {
    auto c = static_cast<unsigned char>(p[i]);
    if (IsSjisLead(c) && i + 1 < p.size()) {
      part += p[i];
      part += p[++i];
    } else if (IsSeparator(p[i])) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += p[i];
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));

  std::vector<Spellings> names;
  for (const std::string& raw : parts) {
    if (raw == ".") continue;
    if (raw == "..") {
      if (!names.empty() && names.back().raw != "..") {
        names.pop_back();
        continue;
      }
      if (absolute) continue;  // above the root is the root
    }
    names.push_back(SpellingsOf(raw));
  }

  std::string root = absolute ? "/" : "";
  // The usual case: every component exists as spelled.
  std::string direct = root;
  for (const Spellings& s : names) direct = Join(direct, s.Preferred());
  if (names.empty() || Exists(direct)) return direct.empty() ? "." : direct;

  // Something is spelled differently on disk: find each component.
  auto locate = [](const std::string& dir, const Spellings& s) -> std::string {
    bool distinctRaw = s.raw != s.utf8;
    if (!s.utf8.empty() && Exists(Join(dir, s.utf8))) return s.utf8;
    if (distinctRaw && Exists(Join(dir, s.raw))) return s.raw;
    if (!s.utf8.empty())
      if (std::string found = FindFolded(dir, s.utf8, false); !found.empty()) return found;
    return distinctRaw ? FindFolded(dir, s.raw, true) : std::string();
  };
  std::string host = root;
  bool missing = false;
  for (const Spellings& s : names) {
    std::string chosen = missing ? std::string() : locate(host, s);
    if (chosen.empty()) {
      missing = true;  // nothing below a missing directory can be found
      chosen = s.Preferred();
    }
    host = Join(host, chosen);
  }
  return host.empty() ? "." : host;
}

std::FILE* OpenSystemFile(std::string_view name, const char* mode) {
  return HostOpenStream(HostPathFromSystem(MakeFullPath(name)), mode);
}

int HostOpenForReading(const std::string& hostPath) {
  if (hostPath.empty()) return -1;
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool HostStamp(int fd, HostFileStamp& stamp) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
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

// A fresh file beside `target`, with the mode a new file would get.
int CreateBeside(const std::string& target, std::string& tempPath) {
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    static std::atomic<unsigned> serial{0};
    tempPath = dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".new";
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

int HostReplaceFile(const std::string& hostPath, const void* data, size_t count) {
  if (hostPath.empty()) return 1;
  std::string target = hostPath;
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
  if (existed && S_ISDIR(st.st_mode)) return 1;

  std::string temp;
  int fd = CreateBeside(target, temp);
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
    ::unlink(temp.c_str());
    return 2;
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
  return !hostPath.empty() && ::unlink(hostPath.c_str()) == 0;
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
  std::FILE* f = std::fopen(hostPath.c_str(), binary.c_str());
  if (f == nullptr || !text) return f;
  std::FILE* wrapped = WrapTextStream(f, binary.c_str());
  if (wrapped == nullptr) std::fclose(f);
  return wrapped;
}

}  // namespace tv
