// A script compiled as the script manager compiles it: a measuring pass, a
// buffer of exactly the measured size, an emitting pass into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "language/compiler.h"

namespace tv {

struct ScriptBuildOptions {
  bool listing = false;        // also write "debug_asm.txt"
  uint32_t bufferSize = 0;     // a fixed buffer instead of the measuring pass
};

class CompiledScript {
 public:
  CompiledScript() = default;
  ~CompiledScript();
  CompiledScript(CompiledScript&& other) noexcept;
  CompiledScript& operator=(CompiledScript&& other) noexcept;

  // As the script manager reports it: < 0 the source cannot be opened,
  // > 0 the number of errors, 0 ready to run.
  int result = -1;
  Addr image = 0;
  uint32_t size = 0;
  uint32_t codeLength = 0;  // the instruction region handed to the machine
  // The emitting pass, for looking up globals.
  std::unique_ptr<ScriptCompiler> compiler;
};

CompiledScript BuildScript(std::string_view fileName, const CompileEnvironment& environment,
                           const ScriptBuildOptions& options = {});

}  // namespace tv
