// A fresh host folder made the system's current directory while it lives,
// for tests that run the engine in process: what they write and read is
// relative to it.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "files/paths.h"

namespace tv::test {

// A text with the CR LF line ends scripts are read with.
inline std::string WithCrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class CurrentFolder {
 public:
  CurrentFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    previous_ = GetCurrentDirectory();
    SetCurrentDirectory(SystemPathFromHost(path_.string()));
  }
  ~CurrentFolder() {
    SetCurrentDirectory(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Path(std::string_view relative) const { return path_ / std::filesystem::path(std::string(relative)); }
  // The folder as the system names it ("Z:\...\").
  std::string System() const { return SystemPathFromHost(path_.string()); }

  // Writes bytes as they are at `relative` (with '/'), making folders.
  void Write(std::string_view relative, std::string_view bytes) const {
    std::filesystem::path p = Path(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Write(std::string_view relative, const std::vector<uint8_t>& bytes) const {
    Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // The file's bytes; empty when it is missing.
  std::string Read(std::string_view relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(std::string_view relative) const { return std::filesystem::exists(Path(relative)); }
  void Remove(std::string_view relative) const { std::filesystem::remove(Path(relative)); }
  // Names in a folder, sorted, for checking that nothing was left behind.
  std::vector<std::string> List(std::string_view relative = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path(relative))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
  std::string previous_;
};

}  // namespace tv::test
