#include "frame/instance_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tv {
namespace {

constexpr char kShowWord[] = "show";

uint64_t Fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// A folder only this user can write to, or empty.
std::string PrivateDirectory(std::string dir) {
  if (dir.empty()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    dir = runtime && *runtime ? std::string(runtime) + "/tamvero" : "/tmp/tamvero-" + std::to_string(getuid());
  }
  mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 022) != 0) return {};
  return dir;
}

// The lock file's own name: the guard name itself where the file system
// allows it, else a shortened form that keeps names apart.
std::string LockFileName(std::string_view name) {
  std::string file(name);
  for (char& c : file) {
    if (c == '/') c = '+';
  }
  if (file.size() > 200) file = file.substr(0, 180) + "~" + Hex(Fnv1a(name));
  return file + ".lock";
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}

bool SameFile(int fd, const std::string& path) {
  struct stat held {}, named {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// A socket nobody listens on any more, left by a copy that was killed. A
// young one may belong to a copy that is only starting to listen.
void RemoveStaleSocket(const std::string& path) {
  struct stat st {};
  sockaddr_un addr;
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || time(nullptr) - st.st_mtime < 10 ||
      !FillAddress(path, &addr))
    return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED) unlink(path.c_str());
  close(fd);
}

// Lock files of copies that ended without removing theirs (killed, crashed):
// nobody holds them, so they go.
void RemoveStaleLocks(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n.ends_with(".sock")) {
      RemoveStaleSocket(dir + "/" + std::string(n));
      continue;
    }
    if (n.size() <= 5 || !n.ends_with(".lock")) continue;
    std::string path = dir + "/" + std::string(n);
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) unlink(path.c_str());
    close(fd);
  }
  closedir(d);
}

}  // namespace

std::string InstanceMutexName(std::string_view programPath) {
  std::string name(programPath);
  for (char& c : name) {
    if (c == '\\') c = '+';
  }
  return name;
}

CInstanceGuard::CInstanceGuard(std::string directory) : directory_(std::move(directory)) {}

CInstanceGuard::~CInstanceGuard() { Release(); }

bool CInstanceGuard::Create(std::string_view name) {
  Release();
  std::string dir = PrivateDirectory(directory_);
  if (dir.empty()) return false;
  RemoveStaleLocks(dir);
  socketPath_ = dir + "/" + Hex(Fnv1a(name)) + ".sock";
  lockPath_ = dir + "/" + LockFileName(name);
  // A lock file is removed by whoever holds it last, so the file that was
  // locked must still be the one under the name; else try the new one.
  for (int attempt = 0; attempt < 8; ++attempt) {
    lockFd_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return false;
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
      bool held = errno == EWOULDBLOCK;
      close(lockFd_);
      lockFd_ = -1;
      return held;
    }
    if (SameFile(lockFd_, lockPath_)) return false;
    close(lockFd_);
    lockFd_ = -1;
  }
  return false;
}

void CInstanceGuard::Listen(std::function<void()> onShowRequest) {
  sockaddr_un addr;
  if (lockFd_ < 0 || listenFd_ >= 0 || !FillAddress(socketPath_, &addr)) return;
  // Only the lock holder gets here, so a socket file left behind is stale.
  unlink(socketPath_.c_str());
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 4) != 0) {
    close(listenFd_);
    listenFd_ = -1;
    return;
  }
  int fd = listenFd_;
  listener_ = std::thread([fd, onShowRequest = std::move(onShowRequest)] {
    for (;;) {
      int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // the socket was shut down
      }
      char word[8] = {};
      ssize_t n = recv(client, word, sizeof word - 1, 0);
      bool asked = n == ssize_t(sizeof kShowWord - 1) && std::memcmp(word, kShowWord, n) == 0;
      if (asked) onShowRequest();
      char ack = asked ? 1 : 0;
      (void)!send(client, &ack, 1, MSG_NOSIGNAL);
      close(client);
    }
  });
}

bool CInstanceGuard::AskHolderToShow() const {
  sockaddr_un addr;
  if (!FillAddress(socketPath_, &addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            send(fd, kShowWord, sizeof kShowWord - 1, MSG_NOSIGNAL) == ssize_t(sizeof kShowWord - 1);
  char ack = 0;
  ok = ok && recv(fd, &ack, 1, 0) == 1 && ack == 1;
  close(fd);
  return ok;
}

void CInstanceGuard::Release() {
  if (listenFd_ >= 0) {
    shutdown(listenFd_, SHUT_RDWR);
    if (listener_.joinable()) listener_.join();
    close(listenFd_);
    listenFd_ = -1;
    unlink(socketPath_.c_str());
  }
  if (lockFd_ >= 0) {
    unlink(lockPath_.c_str());  // still held, so no other copy relies on it
    close(lockFd_);
    lockFd_ = -1;
  }
}

}  // namespace tv
