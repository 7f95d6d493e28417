#include "files/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "files/shift_jis.h"

namespace tv {
namespace {

bool IsLead(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }

std::string& Current() {
  static std::string dir;
  return dir;
}

bool Exists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to ASCII case.
std::string FindFolded(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string GetCurrentDirectory() {
  if (Current().empty()) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) != nullptr) SetCurrentDirectory(SystemPathFromHost(buffer));
  }
  return Current();
}

void SetCurrentDirectory(std::string_view path) {
  if (path.empty()) return;
  std::string dir(path);
  if (dir[0] == '"') {
    dir.erase(0, 1);
    if (dir.find('.') != std::string::npos) GetParentPath(dir);
    Current() = dir;
    return;
  }
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  Current() = dir;
}

int GetParentPath(std::string& path) {
  if (path.empty()) return 1;
  size_t i = 0;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    i = 2;
    if (i >= path.size()) return 1;
    while (i < path.size() && path[i] != '\\' && path[i] != '/') i += IsLead(static_cast<unsigned char>(path[i])) ? 2 : 1;
    if (i < path.size()) ++i;
  }
  long last = -1, beforeLast = -1;
  bool endsInSeparator = false;
  for (; i < path.size();) {
    auto c = static_cast<unsigned char>(path[i]);
    if (IsLead(c)) {
      endsInSeparator = i + 1 >= path.size();  // a lead byte at the end counts as one
      i += 2;
      continue;
    }
    endsInSeparator = false;
    if (c == '\\' || c == '/') {
      beforeLast = last;
      last = static_cast<long>(i);
      endsInSeparator = i + 1 == path.size();
    }
    ++i;
  }
  if (endsInSeparator) {
    if (beforeLast < 0) return 1;
    path.resize(static_cast<size_t>(beforeLast) + 1);
    return 0;
  }
  if (last >= 0) {
    path.resize(static_cast<size_t>(last) + 1);
    return 0;
  }
  path += '\\';
  return 0;
}

std::string MakeFullPath(std::string_view name) {
  std::string result;
  if ((name.size() >= 2 && name[0] == '\\' && name[1] == '\\') || name.find(':') != std::string_view::npos) {
    result = std::string(name);
  } else {
    std::string dir = GetCurrentDirectory();
    std::string_view rest = name;
    while (true) {
      if (rest.substr(0, 3) == "..\\" || rest.substr(0, 3) == "../") {
        GetParentPath(dir);
        rest.remove_prefix(3);
      } else if (rest.substr(0, 2) == ".\\" || rest.substr(0, 2) == "./") {
        rest.remove_prefix(2);
      } else if (!rest.empty() && !IsLead(static_cast<unsigned char>(rest[0])) && (rest[0] == '\\' || rest[0] == '/')) {
        rest.remove_prefix(1);
      } else {
        break;
      }
    }
    result = dir + std::string(rest);
  }
  for (size_t i = 0; i < result.size(); ++i) {
    auto c = static_cast<unsigned char>(result[i]);
    if (IsLead(c)) {
      ++i;
    } else if (c == '/') {
      result[i] = '\\';
    }
  }
  return result;
}

std::string SystemPathFromHost(std::string_view hostPath) {
  std::string out = "Z:";
  for (char c : hostPath) out += c == '/' ? '\\' : c;
  if (out.back() != '\\') out += '\\';
  return out;
}

std::string HostPathFromSystem(std::string_view systemPath) {
  std::string_view p = systemPath;
  if (p.size() >= 2 && (p[1] == ':')) p.remove_prefix(2);  // the host's root is the one drive
  // Components, split at separators that are not Shift-JIS trail bytes.
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i < p.size(); ++i) {
    auto c = static_cast<unsigned char>(p[i]);
    if (IsLead(c) && i + 1 < p.size()) {
      part += p[i];
      part += p[++i];
    } else if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += p[i];
    }
  }
  if (!part.empty()) parts.push_back(part);
  std::string host;
  for (const std::string& raw : parts) {
    if (raw == ".") continue;
    if (raw == "..") {
      size_t cut = host.rfind('/');
      host.resize(cut == std::string::npos ? 0 : cut);
      continue;
    }
    std::string chosen;
    std::string utf8 = Utf8FromSjis(raw);
    for (const std::string& candidate : {utf8, raw}) {
      if (Exists(host + "/" + candidate)) {
        chosen = candidate;
        break;
      }
      std::string folded = FindFolded(host, candidate);
      if (!folded.empty()) {
        chosen = folded;
        break;
      }
    }
    host += "/" + (chosen.empty() ? utf8 : chosen);
  }
  return host.empty() ? "/" : host;
}

std::FILE* OpenSystemFile(std::string_view name, const char* mode) {
  return std::fopen(HostPathFromSystem(MakeFullPath(name)).c_str(), mode);
}

}  // namespace tv
