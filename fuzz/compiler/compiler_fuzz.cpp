// The input is split at zero bytes into "a.c" (compiled), "b.h" and "c.h"
// (there to be included); the first byte chooses the listing and a fixed
// buffer. Any source must compile or fail in order: no crash, no hang, no
// access outside the source or the image.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/paths.h"
#include "language/script_build.h"
#include "runtime/name_tables.h"

namespace {

std::string& Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/tv-compiler-fuzz-XXXXXX";
    std::string d = ::mkdtemp(pattern);
    tv::SetCurrentDirectory(tv::SystemPathFromHost(d));
    return d;
  }();
  return folder;
}

void Write(const char* name, std::string_view bytes) {
  std::FILE* f = std::fopen((Folder() + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

int32_t Native(int32_t*) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tv::NameTables* names = [] {
    auto* n = new tv::NameTables;
    n->RegisterFunction("Blt", &Native);
    n->RegisterVariable("gameflag", 0x1000);
    return n;
  }();
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* files[] = {"a.c", "b.h", "c.h"};
  for (const char* name : files) {
    size_t cut = rest.find('\0');
    Write(name, rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  tv::CompileEnvironment environment;
  environment.names = names;
  environment.import = [](std::string_view name) { return name.size() % 2 == 0 ? 0 : 1; };
  tv::ScriptBuildOptions options;
  options.listing = (mode & 1) != 0;
  options.bufferSize = (mode & 2) != 0 ? (mode >> 2) * 16u : 0u;
  tv::CompiledScript script = tv::BuildScript("a.c", environment, options);
  (void)script;
  return 0;
}
