// A fresh host directory per test, made the system's current directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "files/paths.h"

namespace tv::test {

class GameFolder {
 public:
  GameFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-files-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    SetCurrentDirectory(SystemPathFromHost(root_.string()));
  }
  ~GameFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::filesystem::path& Root() const { return root_; }
  std::string System() const { return SystemPathFromHost(root_.string()); }

  // Writes `bytes` at the host path `relative` (with '/'), making directories.
  void Put(std::string_view relative, std::string_view bytes) const {
    std::filesystem::path p = root_ / std::filesystem::path(std::string(relative));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Put(std::string_view relative, const std::vector<uint8_t>& bytes) const {
    Put(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  std::string Get(std::string_view relative) const {
    std::ifstream in(root_ / std::filesystem::path(std::string(relative)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(std::string_view relative) const { return std::filesystem::exists(root_ / std::filesystem::path(std::string(relative))); }
  // Names in the folder, for checking that nothing was left behind.
  std::vector<std::string> List(std::string_view relative = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_ / std::filesystem::path(std::string(relative))))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tv::test
