/*
 * Compiles a script in two runs with a fresh compiler each: the first yields the length, the
 * second emits into a block of that size. A fixed bufferSize skips the first run. The returned
 * object owns the block, and a zero image means it owns none.
 */
#include "language/script_build.h"

#include <utility>

namespace tv {

CompiledScript::~CompiledScript() { ScriptMemory::Instance().Free(image); }

// The member defaults leave image 0 here, so the assignment's Free has nothing to release.
CompiledScript::CompiledScript(CompiledScript&& other) noexcept { *this = std::move(other); }

CompiledScript& CompiledScript::operator=(CompiledScript&& other) noexcept {
  if (this != &other) {
    ScriptMemory::Instance().Free(image);
    result = other.result;
    image = std::exchange(other.image, 0);
    size = other.size;
    codeLength = other.codeLength;
    compiler = std::move(other.compiler);
  }
  return *this;
}

CompiledScript BuildScript(std::string_view fileName, const CompileEnvironment& environment,
                           const ScriptBuildOptions& options) {
  CompiledScript out;
  uint32_t size = options.bufferSize;
  if (size == 0) {
    ScriptCompiler measure(environment);
    out.result = measure.Compile(fileName);
    if (out.result != 0) return out;
    size = measure.MeasuredLength();
  }
  out.compiler = std::make_unique<ScriptCompiler>(environment);
  if (options.listing) out.compiler->OpenListing("debug_asm.txt");
  // An empty image still gets a block of its own.
  out.image = ScriptMemory::Instance().Allocate(size == 0 ? 4 : size);
  if (out.image == 0) {
    out.result = 1;
    return out;
  }
  out.size = size;
  out.compiler->SetBuffer(out.image, size);
  out.result = out.compiler->Compile(fileName);
  out.codeLength = out.compiler->CodeLength();
  if (out.result != 0) {
    // Zeroing image keeps the destructor from freeing the same block again.
    ScriptMemory::Instance().Free(out.image);
    out.image = 0;
  }
  return out;
}

}  // namespace tv
