// The script manager: turns script files into running code images and keeps
// them running across frames. One machine context (and one stack) serves the
// top script and every CallScript level above it; each image keeps its own
// prepared code, so a caller's translation stays alive while its callee runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "language/compiler.h"
#include "language/vm_context.h"
#include "runtime/name_tables.h"

namespace tv {

// One compilation pass as the manager drives it: ScriptCompiler in the
// program, a stand-in where a test needs one.
class CompilePass {
 public:
  virtual ~CompilePass() = default;
  virtual void SetBuffer(Addr start, uint32_t size) = 0;
  virtual bool OpenListing(std::string_view name) = 0;
  // The error count, or negative when the source cannot be opened.
  virtual int Compile(std::string_view fileName) = 0;
  virtual uint32_t MeasuredLength() const = 0;
  virtual uint32_t CodeLength() const = 0;
};
using CompilerFactory = std::function<std::unique_ptr<CompilePass>(const CompileEnvironment&)>;

// The script compiler.
std::unique_ptr<CompilePass> MakeScriptCompiler(const CompileEnvironment& environment);

// A compiled script: its code buffer of exactly the compiled size and that
// buffer made ready for the machine.
struct ScriptImage {
  ScriptImage() = default;
  ~ScriptImage();
  ScriptImage(const ScriptImage&) = delete;
  ScriptImage& operator=(const ScriptImage&) = delete;

  std::string name;
  Addr buffer = 0;
  uint32_t size = 0;
  std::unique_ptr<ExecutableImage> executable;
};

// A loaded plug-in library, released when the script level that imported it ends.
class PluginModule {
 public:
  explicit PluginModule(int32_t level) : level_(level) {}
  virtual ~PluginModule() = default;
  int32_t level() const { return level_; }
  // The library's full path as the system names it.
  virtual std::string_view FullPath() const { return {}; }

 private:
  int32_t level_;
};

// What scripts asked of the manager; process-wide, reset by every manager.
enum : int32_t { kRequestNone = 0, kRequestJump = 1, kRequestCall = 2, kRequestQuit = 3 };
struct ScriptControl {
  int32_t request = kRequestNone;
  std::string requestedName;  // of the last CallScript, JumpScript or load
  int32_t callDepth = 0;      // CallScript levels active above the top script
  bool errorRestrain = false; // no load or compile boxes while set
};
ScriptControl& Control();

class CScriptManager : public VMContext {
 public:
  static constexpr uint32_t kStackWords = 16384;
  static constexpr uint32_t kDefaultCodeBuffer = 65536;

  explicit CScriptManager(Engine engine = kDefaultEngine);
  ~CScriptManager();

  // 0: the script is loaded and current; negative: it cannot be opened;
  // positive: it did not compile.
  int LoadScript(std::string_view name, bool reportMissing);
  // Non-zero when the script halted and wants the next frame; 0 when it has
  // ended, quit, failed to load a script it asked for, or faulted.
  int RunScript();

  // Size of the next compilation's code buffer; 0 measures it first.
  void SetCodeBufferSize(uint32_t bytes) { codeBufferSize_ = bytes; }
  uint32_t CodeBufferSize() const { return codeBufferSize_; }
  // Compilation also writes "debug_asm.txt".
  void SetListing(bool on) { listing_ = on; }
  void SetSdk(Addr record) { sdk_ = record; }
  Addr Sdk() const { return sdk_; }
  void SetCompiler(CompilerFactory factory) { compiler_ = std::move(factory); }
  // How `import` loads a plug-in while compiling; none refuses every import.
  void SetImporter(std::function<int(std::string_view)> importer) { importer_ = std::move(importer); }

  NameTables& names() { return names_; }
  const std::vector<std::unique_ptr<ScriptImage>>& images() const { return images_; }
  Addr CodeBase() const { return codeBase_; }
  Word ErrorResult() const { return LoadWord(errorResult_); }

  void AddPluginModule(std::unique_ptr<PluginModule> module);
  // The module number the next added module gets.
  int NextPluginModule() const { return static_cast<int>(pluginModules_.size()); }
  const PluginModule* FindPluginModule(std::string_view fullPath) const;
  // Releases every module imported at `minLevel` or deeper.
  void ReleasePluginModules(int32_t minLevel);

 private:
  void ReportLoadFailure(std::string_view name, int result, bool reportMissing);
  std::unique_ptr<CompilePass> NewPass();
  void DropCurrentImage();
  void ReportFault();

  uint32_t codeBufferSize_ = kDefaultCodeBuffer;
  bool listing_ = false;
  Addr errorResult_ = 0;  // the host variable bErrorResult
  Addr sdk_ = 0;
  Addr codeBase_ = 0;
  NameTables names_;
  std::vector<std::unique_ptr<PluginModule>> pluginModules_;
  std::vector<std::unique_ptr<ScriptImage>> images_;
  CompilerFactory compiler_;
  std::function<int(std::string_view)> importer_;
};

}  // namespace tv
