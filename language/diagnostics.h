// Compile errors: counted, and written to "CompileError.txt", which is opened
// at the first error of a pass, one line per error with file and line.
#pragma once

#include <cstdio>
#include <string_view>

#include "language/compile_messages.h"
#include "language/lexer.h"

namespace tv {

class Diagnostics {
 public:
  static constexpr const char* kFileName = "CompileError.txt";

  // A silent one only counts: for a first look at the source.
  explicit Diagnostics(const SourcePlace& place, bool silent = false) : place_(place), tried_(silent) {}
  ~Diagnostics() { Finish(); }
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  void Report(Msg message);
  // A message already in Shift-JIS.
  void Report(std::string_view text);
  int count() const { return count_; }
  // Writes the closing text and closes the file, if one was opened.
  void Finish();

 private:
  const SourcePlace& place_;
  std::FILE* file_ = nullptr;
  bool tried_ = false;
  int count_ = 0;
};

}  // namespace tv
