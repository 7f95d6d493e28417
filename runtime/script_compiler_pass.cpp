// The manager's compilation passes, done by the script compiler.
#include "language/compiler.h"
#include "runtime/script_manager.h"

namespace tv {
namespace {

// Lets the manager drive a ScriptCompiler through CompilePass by forwarding each call to the
// compiler it owns. The manager makes a new object for the measuring pass and another for the real
// one, so the buffer set for one compiler object is not carried to the next.
class CompilerPass final : public CompilePass {
 public:
  explicit CompilerPass(const CompileEnvironment& environment) : compiler_(environment) {}
  void SetBuffer(Addr start, uint32_t size) override { compiler_.SetBuffer(start, size); }
  bool OpenListing(std::string_view name) override { return compiler_.OpenListing(name); }
  int Compile(std::string_view fileName) override { return compiler_.Compile(fileName); }
  uint32_t MeasuredLength() const override { return compiler_.MeasuredLength(); }
  uint32_t CodeLength() const override { return compiler_.CodeLength(); }

 private:
  ScriptCompiler compiler_;
};

}  // namespace

std::unique_ptr<CompilePass> MakeScriptCompiler(const CompileEnvironment& environment) {
  return std::make_unique<CompilerPass>(environment);
}

}  // namespace tv
