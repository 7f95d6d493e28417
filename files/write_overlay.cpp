/*
 * Redirects a game's writes into a folder of the user's own when the game folder is not writable.
 * The state is one process-wide pair of roots, set by SetWriteOverlay and empty while the overlay
 * is off. OverlayWritePath and OverlayReadPath both ask Relative for the part of a path below the
 * game folder, then put that part under the user root. Paths that Relative refuses come back
 * unchanged.
 */
#include "files/write_overlay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tv {
namespace {

// Process-wide like the current directory: one game runs per process.
struct Overlay {
  std::string gameRoot;  // without a trailing slash
  std::string userRoot;
};
Overlay gOverlay;

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The part of `hostPath` below the game folder ("" for the folder itself),
// or false when it lies elsewhere.
bool Relative(const std::string& hostPath, std::string& rest) {
  const std::string& root = gOverlay.gameRoot;
  // This is only a text prefix test: with root "/games/a" the path "/games/ab" passes here, and
  // the slash test below refuses it.
  if (gOverlay.userRoot.empty() || hostPath.compare(0, root.size(), root) != 0) return false;
  if (hostPath.size() == root.size()) {
    rest.clear();
    return true;
  }
  if (hostPath[root.size()] != '/') return false;
  rest = hostPath.substr(root.size() + 1);
  // ".." could climb out of the user's folder.
  for (size_t i = 0; i <= rest.size();) {
    size_t end = rest.find('/', i);
    if (end == std::string::npos) end = rest.size();
    // Whole pieces are compared, so "save/../x" is refused while "a..b" passes.
    if (rest.compare(i, end - i, "..") == 0) return false;
    i = end + 1;
  }
  return true;
}

bool MakeFolders(const std::string& path) {
  // Starting at 1 skips the leading slash: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string UserFolderForGame(const std::string& gameRoot) {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  std::string key;
  for (char c : WithoutTrailingSlash(gameRoot)) {
    // Escaping "%" too keeps keys distinct: "a/b" gives "a%2Fb", a folder really named "a%2Fb"
    // gives "a%252Fb".
    if (c == '%') key += "%25";
    else if (c == '/') key += "%2F";
    else key += c;
  }
  return WithoutTrailingSlash(base) + "/tamvero/games/" + key;
}

void SetWriteOverlay(const std::string& gameRoot, const std::string& userRoot) {
  gOverlay = userRoot.empty() ? Overlay{} : Overlay{WithoutTrailingSlash(gameRoot), WithoutTrailingSlash(userRoot)};
}

bool EnableWriteOverlayIfReadOnly(const std::string& gameRoot) {
  if (::access(gameRoot.c_str(), W_OK) == 0) {
    SetWriteOverlay({}, {});
    return false;
  }
  std::string user = UserFolderForGame(gameRoot);
  if (user.empty() || !MakeFolders(user)) return false;
  SetWriteOverlay(gameRoot, user);
  return true;
}

std::string OverlayWritePath(const std::string& hostPath) {
  std::string rest;
  if (!Relative(hostPath, rest) || rest.empty()) return hostPath;
  std::string target = gOverlay.userRoot + "/" + rest;
  size_t slash = target.rfind('/');
  MakeFolders(target.substr(0, slash));
  return target;
}

std::string OverlayReadPath(const std::string& hostPath) {
  std::string rest;
  if (!Relative(hostPath, rest) || rest.empty()) return hostPath;
  std::string copy = gOverlay.userRoot + "/" + rest;
  struct stat st;
  // A folder is never redirected, since the user's one may hold only what was written there.
  return ::stat(copy.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? copy : hostPath;
}

}  // namespace tv
