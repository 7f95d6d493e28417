// A fresh folder made the system's current directory for one test, and the
// message boxes it shows, caught.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/current_folder.h"
#include "files/shift_jis.h"
#include "frame/message_box.h"

namespace tv::test {

using GameFolder = CurrentFolder;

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
