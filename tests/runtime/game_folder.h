// A fresh folder made the system's current directory for one test, and the
// message boxes it shows, caught.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/paths.h"
#include "files/shift_jis.h"
#include "frame/message_box.h"

namespace tv::test {

class GameFolder {
 public:
  GameFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-runtime-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    previous_ = GetCurrentDirectory();
    SetCurrentDirectory(SystemPathFromHost(dir_.string()));
  }
  ~GameFolder() {
    SetCurrentDirectory(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
  bool Has(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(Path(name).parent_path());
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path dir_;
  std::string previous_;
};

struct ShownBox {
  std::string caption, text;  // UTF-8
  MessageBoxKind kind;
};

// Catches every box; answers with `answer`.
class BoxCatcher {
 public:
  explicit BoxCatcher(int answer = 1) {
    SetMessageBoxHandler([this, answer](std::string_view caption, std::string_view text, MessageBoxKind kind) {
      shown.push_back({Utf8FromSjis(caption), Utf8FromSjis(text), kind});
      return answer;
    });
  }
  ~BoxCatcher() { SetMessageBoxHandler(nullptr); }
  std::vector<ShownBox> shown;
};

}  // namespace tv::test
