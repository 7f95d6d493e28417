// A scenario: a text file of double-quoted passages that a game shows one
// at a time, and reads line by line where it likes. One file is open at a
// time, held whole in memory by the file layer (so archives and scrambled
// files work); reading past its end, an over-long line or the "END" line
// closes it.
#pragma once

#include <cstdint>
#include <memory>

#include "files/file.h"

namespace tv {

class ScenarioReader {
 public:
  // Replaces any open scenario with the file; false, with none open, when
  // the file cannot be read.
  bool Open(const char* name);
  void Close() { file_.reset(); }
  bool IsOpen() const { return file_ != nullptr; }

  // The next passage, cut to `capacity` bytes with its zero (never inside a
  // double-byte character): 0 read, 1 the end (the scenario is closed),
  // 3 none open.
  int NextPassage(char* out, uint32_t capacity);
  // The next line without its CR LF, cut the same way: 0 read, 1 the end or
  // a line of more than 255 bytes (the scenario is closed), 3 none open.
  int NextLine(char* out, uint32_t capacity);

 private:
  std::unique_ptr<CFile> file_;
};

}  // namespace tv
