// One running copy per game. The copy that starts first holds a lock file
// named by the mutex rule and listens on a socket beside it; a later copy
// finds the lock taken, asks the first through the socket to show its
// window, and ends. The lock goes with the process, however it ends; the
// file goes with the holder, or with the next start when a copy was killed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace tv {

// The guard's name for a program path: every backslash becomes '+'.
std::string InstanceMutexName(std::string_view programPath);

class CInstanceGuard {
 public:
  // `directory` holds the lock files; empty picks the user's runtime
  // directory (or a private folder under /tmp).
  explicit CInstanceGuard(std::string directory = {});
  ~CInstanceGuard();
  CInstanceGuard(const CInstanceGuard&) = delete;
  CInstanceGuard& operator=(const CInstanceGuard&) = delete;

  // Takes the lock of `name`, releasing one held before. True when another
  // copy already holds it. A lock that cannot be made at all counts as free.
  bool Create(std::string_view name);
  // The holder's side: `onShowRequest` runs on a listener thread for each
  // request, so it must only hand the request over (post a message).
  void Listen(std::function<void()> onShowRequest);
  // The second copy's side: true when the holder took the request.
  bool AskHolderToShow() const;
  void Release();

 private:
  std::string directory_;
  std::string socketPath_;
  std::string lockPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  std::thread listener_;
};

}  // namespace tv
