// System paths ("Z:\a\b") and host paths ("/a/b"), and finding a host file
// whose name on disk differs in ASCII case or encoding from the one asked.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "files/host_file_system.h"
#include "files/paths.h"
#include "files/shift_jis.h"

namespace tv {
namespace {

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Host names are UTF-8, whose bytes above 0x7F are never letters; a raw
// Shift-JIS name must keep its trail bytes, which can look like letters.
std::string Fold(std::string_view name, bool sjis) {
  if (sjis) return SjisAsciiLower(name);
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

// The names in one host directory, by exact and by folded spelling. Of
// names equal when folded the least in byte order is kept, so the choice
// does not depend on the order the directory lists them in.
struct Listing {
  HostFileStamp stamp;
  bool settled = false;
  std::unordered_map<std::string, bool> exact;
  std::unordered_map<std::string, std::string> folded[2];  // [sjis]

  bool Has(const std::string& name) const { return exact.count(name) != 0; }
  std::string Folded(const std::string& name, bool sjis) const {
    auto it = folded[sjis].find(Fold(name, sjis));
    return it == folded[sjis].end() ? std::string() : it->second;
  }
};

// Listings of directories already searched, kept while the directory's
// stamp stays the same and had settled when it was read.
class Listings {
 public:
  static Listings& Shared() {
    static Listings listings;
    return listings;
  }

  // `stamp`: the directory's, when the caller has just taken it.
  std::shared_ptr<const Listing> Get(const std::string& dir, const HostFileStamp* known = nullptr) {
    std::string path = dir.empty() ? "." : dir;
    HostFileStamp stamp;
    if (known != nullptr) {
      stamp = *known;
    } else if (!HostStampOf(path, stamp)) {
      return nullptr;
    }
    {
      std::lock_guard lock(mutex_);
      auto it = cache_.find(path);
      if (it != cache_.end() && it->second->settled && it->second->stamp == stamp) return it->second;
    }
    std::shared_ptr<Listing> listing = Read(path, stamp);
    if (listing == nullptr) return nullptr;
    std::lock_guard lock(mutex_);
    if (cache_.size() >= kMaxDirectories) cache_.clear();
    cache_[path] = listing;
    return listing;
  }

 private:
  static constexpr size_t kMaxDirectories = 256;

  static std::shared_ptr<Listing> Read(const std::string& path, const HostFileStamp& stamp) {
    DIR* d = ::opendir(path.c_str());
    if (d == nullptr) return nullptr;
    auto listing = std::make_shared<Listing>();
    listing->stamp = stamp;
    listing->settled = IsSettled(stamp);
    while (const dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      for (bool sjis : {false, true}) {
        auto [it, added] = listing->folded[sjis].try_emplace(Fold(name, sjis), name);
        if (!added && name < it->second) it->second = name;
      }
      listing->exact.emplace(std::move(name), true);
    }
    ::closedir(d);
    return listing;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const Listing>> cache_;
};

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

struct SplitPath {
  bool valid = false;
  std::string root;  // "/" or "" (relative to the process's directory)
  std::vector<Spellings> names;

  std::string Direct(size_t count) const {
    std::string out = root;
    for (size_t i = 0; i < count; ++i) out = Join(out, names[i].Preferred());
    return out.empty() ? "." : out;
  }
};

SplitPath Split(std::string_view p) {
  SplitPath out;
  // Network shares have no place on this host.
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) return out;
  out.valid = true;
  if (p.size() >= 2 && p[1] == ':' && (p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') {
    p.remove_prefix(2);  // the host's root is the one drive
    out.root = "/";
  }
  if (!p.empty() && IsSeparator(p[0])) out.root = "/";

  std::string part;
  auto flush = [&]() {
    if (part.empty() || part == ".") {
    } else if (part == ".." && !out.names.empty() && out.names.back().raw != "..") {
      out.names.pop_back();
    } else if (!(part == ".." && !out.root.empty())) {  // above the root is the root
      out.names.push_back(SpellingsOf(part));
    }
    part.clear();
  };
  for (size_t i = 0; i < p.size(); ++i) {
    if (IsSjisLead(static_cast<unsigned char>(p[i])) && i + 1 < p.size()) {
      part += p[i];
      part += p[++i];
    } else if (IsSeparator(p[i])) {
      flush();
    } else {
      part += p[i];
    }
  }
  flush();
  return out;
}

// The name in `dir` for one component: exact spellings first, UTF-8 before
// raw bytes, then the same without regard to case.
std::string Locate(const std::string& dir, const Spellings& s, const HostFileStamp* dirStamp) {
  std::shared_ptr<const Listing> listing = Listings::Shared().Get(dir, dirStamp);
  if (listing == nullptr) return {};
  bool distinctRaw = s.raw != s.utf8;
  if (!s.utf8.empty() && listing->Has(s.utf8)) return s.utf8;
  if (distinctRaw && listing->Has(s.raw)) return s.raw;
  if (!s.utf8.empty())
    if (std::string found = listing->Folded(s.utf8, false); !found.empty()) return found;
  return distinctRaw ? listing->Folded(s.raw, true) : std::string();
}

bool Exists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

}  // namespace

std::string HostDirectPath(std::string_view systemPath) {
  SplitPath split = Split(systemPath);
  return split.valid ? split.Direct(split.names.size()) : std::string();
}

namespace {

std::string Resolve(const SplitPath& split, bool directMissing) {
  size_t count = split.names.size();
  if (count == 0) return split.Direct(0);
  if (!directMissing) {
    std::string direct = split.Direct(count);
    if (Exists(direct)) return direct;
  }
  // The deepest directory that exists as spelled; below it each component
  // is looked for, and nothing below a missing one can exist.
  size_t known = count - 1;
  HostFileStamp stamp;
  bool stamped = false;
  while (known > 0 && !(stamped = HostStampOf(split.Direct(known), stamp))) --known;
  std::string host = known > 0 ? split.Direct(known) : split.root;
  bool missing = false;
  for (size_t i = known; i < count; ++i) {
    std::string chosen = missing ? std::string() : Locate(host, split.names[i], i == known && stamped ? &stamp : nullptr);
    if (chosen.empty()) {
      missing = true;
      chosen = split.names[i].Preferred();
    }
    host = Join(host, chosen);
  }
  return host.empty() ? "." : host;
}

}  // namespace

std::string HostPathFromSystem(std::string_view systemPath) {
  SplitPath split = Split(systemPath);
  return split.valid ? Resolve(split, false) : std::string();
}

std::string HostFindSpelling(std::string_view systemPath) {
  SplitPath split = Split(systemPath);
  return split.valid ? Resolve(split, true) : std::string();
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

std::FILE* OpenSystemFile(std::string_view name, const char* mode) {
  return HostOpenStream(HostPathFromSystem(MakeFullPath(name)), mode);
}

}  // namespace tv
