// Any bytes as a scenario file, read through the file layer as a game reads
// it: passages and lines in an order and into buffers of a size that the
// first two bytes choose, until the scenario ends. Every buffer is exactly
// as long as the reader is told, so any write past it is caught.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/paths.h"
#include "files/scenario_reader.h"

namespace {

std::string ScenarioPath() {
  static const std::string path = "/tmp/tv_scenario_fuzz_" + std::to_string(::getpid()) + ".txt";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t order = data[0];
  const uint32_t capacity = data[1];  // 0 too: nothing fits, not even the zero
  std::FILE* f = std::fopen(ScenarioPath().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 2, 1, size - 2, f);
  std::fclose(f);

  tv::ScenarioReader reader;
  if (!reader.Open(tv::SystemNameFromHost(ScenarioPath()).c_str())) return 0;
  for (int i = 0; i < 100000; ++i) {
    std::vector<char> out(capacity);
    char* buffer = out.empty() ? nullptr : out.data();
    int r = (order >> (i % 8)) & 1 ? reader.NextLine(buffer, capacity) : reader.NextPassage(buffer, capacity);
    if (r != 0) break;
  }
  if (reader.IsOpen()) __builtin_trap();  // each read advances: the file must run out
  return 0;
}
