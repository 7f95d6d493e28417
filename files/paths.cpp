/*
 * Resolves names against one process-wide current directory, kept as Shift-JIS text.
 * GetCurrentDirectory fills it on first use through SetCurrentDirectory, and MakeFullPath joins
 * names onto it, climbing with GetParentPath. The scans for separators step over double-byte
 * characters whole, because a trail byte can have the value of a backslash.
 */
#include "files/paths.h"

#include <algorithm>

#include "files/host_file_system.h"
#include "files/shift_jis.h"

namespace tv {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string& Current() {
  static std::string dir;
  return dir;
}

}  // namespace

std::string SystemWorkingDirectory() {
  std::string host = HostWorkingDirectory();
  return host.empty() ? std::string() : SystemPathFromHost(host);
}

std::string GetCurrentDirectory() {
  // An unknown working directory leaves the text empty, so the next call asks again.
  if (Current().empty()) SetCurrentDirectory(SystemWorkingDirectory());
  return Current();
}

void SetCurrentDirectory(std::string_view path) {
  if (path.empty()) return;
  std::string dir(path);
  if (dir[0] == '"') {
    // A quoted program path, as on a command line: its directory.
    dir.erase(0, 1);
    if (dir.find('.') != std::string::npos) {
      GetParentPath(dir);
      Current() = dir;
      return;
    }
  }
  // Everything joins names straight onto the directory, so it must end in a
  // separator, the quoted case included.
  if (dir.empty() || !IsSeparator(dir.back())) dir += '\\';
  Current() = dir;
}

// Remembers the last two separators seen. "C:\a\b" is cut after the last one, giving "C:\a\"; that
// ends in a separator, so the next call cuts after the one before it, giving "C:\". There no
// earlier one exists, and the path stays as it is with result 1.
int GetParentPath(std::string& path) {
  if (path.empty()) return 1;
  size_t i = 0;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // The server name of a "\\server\" path and the separator after it are passed over, so no cut
    // can fall inside them.
    i = 2;
    if (i >= path.size()) return 1;
    while (i < path.size() && !IsSeparator(path[i])) i += IsSjisLead(static_cast<unsigned char>(path[i])) ? 2 : 1;
    if (i < path.size()) ++i;
  }
  size_t last = std::string::npos, beforeLast = std::string::npos;
  bool endsInSeparator = false;
  while (i < path.size()) {
    if (IsSjisLead(static_cast<unsigned char>(path[i]))) {
      endsInSeparator = i + 1 >= path.size();  // a lead byte with nothing behind it
      i += 2;
      continue;
    }
    endsInSeparator = false;
    if (IsSeparator(path[i])) {
      beforeLast = last;
      last = i;
      endsInSeparator = i + 1 == path.size();
    }
    ++i;
  }
  if (endsInSeparator) {
    if (beforeLast == std::string::npos) return 1;
    path.resize(beforeLast + 1);
  } else if (last != std::string::npos) {
    path.resize(last + 1);
  } else {
    // With no separator at all the text counts as a root: "C:" becomes "C:\".
    path += '\\';
  }
  return 0;
}

std::string PureFileName(std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsSjisLead(static_cast<unsigned char>(name[i]))) {
      ++i;
    } else if (IsSeparator(name[i])) {
      start = i + 1;
    }
  }
  return std::string(name.substr(std::min(start, name.size())));
}

std::string FileSuffix(std::string_view name) {
  std::string pure = PureFileName(name);
  // A plain byte search will do, since Shift-JIS trail bytes start at 0x40 and '.' is 0x2E.
  size_t dot = pure.rfind('.');
  return dot == std::string::npos ? std::string() : pure.substr(dot + 1);
}

std::string MakeFullPath(std::string_view name) {
  std::string result;
  if ((name.size() >= 2 && name[0] == '\\' && name[1] == '\\') || name.find(':') != std::string_view::npos) {
    result = std::string(name);
  } else {
    std::string dir = GetCurrentDirectory();
    std::string_view rest = name;
    // Only leading components are resolved. From "C:\a\b\", the name "..\.\c.txt" first shortens
    // the directory to "C:\a\", then drops ".\", giving "C:\a\c.txt". At the root a further "..\"
    // is dropped without effect.
    while (true) {
      if (rest.size() >= 3 && rest[0] == '.' && rest[1] == '.' && IsSeparator(rest[2])) {
        GetParentPath(dir);
        rest.remove_prefix(3);
      } else if (rest.size() >= 2 && rest[0] == '.' && IsSeparator(rest[1])) {
        rest.remove_prefix(2);
      } else if (!rest.empty() && IsSeparator(rest[0])) {
        rest.remove_prefix(1);  // a leading separator is not the drive root
      } else {
        break;
      }
    }
    result = dir;
    result += rest;
  }
  for (size_t i = 0; i < result.size(); ++i) {
    if (IsSjisLead(static_cast<unsigned char>(result[i]))) {
      ++i;
    } else if (result[i] == '/') {
      result[i] = '\\';
    }
  }
  return result;
}

}  // namespace tv
