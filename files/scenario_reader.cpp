#include "files/scenario_reader.h"

#include <cstring>
#include <string_view>

#include "files/shift_jis.h"

namespace tv {
namespace {

// Lines are read 256 bytes at a time; the passage reader has twice that
// as its scratch, of which the file layer uses a line's worth.
constexpr uint32_t kLineCapacity = 256;
constexpr uint32_t kPassageScratch = 512;

}  // namespace

bool ScenarioReader::Open(const char* name) {
  Close();
  auto file = std::make_unique<CFile>();
  if (name == nullptr || file->Read(name) != kReadOk) return false;
  file_ = std::move(file);
  return true;
}

int ScenarioReader::NextPassage(char* out, uint32_t capacity) {
  if (!IsOpen()) return 3;
  if (file_->ReadQuotedString(out, kPassageScratch, capacity) != 0) {
    Close();
    return 1;
  }
  return 0;
}

int ScenarioReader::NextLine(char* out, uint32_t capacity) {
  if (!IsOpen()) return 3;
  char line[kLineCapacity];
  if (out == nullptr || capacity == 0 || file_->ReadLine(line, kLineCapacity) != 0) {
    Close();
    return 1;
  }
  size_t keep = SjisFittingLength(line, capacity - 1);
  std::memcpy(out, line, keep);
  out[keep] = 0;
  return 0;
}

}  // namespace tv
