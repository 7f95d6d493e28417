// Compiling one script file into a code image: a measuring pass without a
// buffer, or an emitting pass into a buffer, as the script manager drives it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "language/script_memory.h"

namespace tv {

class NameTables;

struct CompileEnvironment {
  // Built-ins, host variables and plug-in functions; `import` may add to
  // the plug-in functions.
  NameTables* names = nullptr;
  // Loads the plug-in library `name` as `import` asks: 0 when it is loaded
  // (or was already), non-zero when it cannot be.
  std::function<int(std::string_view name)> import;
};

class ScriptCompiler {
 public:
  explicit ScriptCompiler(CompileEnvironment environment);
  ~ScriptCompiler();
  ScriptCompiler(const ScriptCompiler&) = delete;
  ScriptCompiler& operator=(const ScriptCompiler&) = delete;

  // The buffer of the emitting pass; without one the pass only measures.
  void SetBuffer(Addr start, uint32_t size);
  // Opens the listing file (resolved like any file name) for this pass.
  bool OpenListing(std::string_view name);
  // The error count of the pass, or -1 when the source cannot be opened.
  int Compile(std::string_view fileName);
  // Bytes the image needs (measuring pass).
  uint32_t MeasuredLength() const;
  // Bytes of emitted instructions: the region handed to the machine.
  uint32_t CodeLength() const;
  // The address of a global of the last pass (a placeholder while measuring),
  // for tools and tests that look at a program's variables.
  std::optional<Addr> FindGlobal(std::string_view name) const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace tv
