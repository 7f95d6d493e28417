/*
 * Loads scripts as a stack of code images and runs the top one on a single machine. Script calls
 * such as CallScript just leave a request in the shared control record, and RunScript acts on it
 * after the machine has stopped. The call depth, the images and the saved instruction pointers
 * must move together, and plug-ins are released by that depth.
 */
#include "runtime/script_manager.h"

#include <cerrno>
#include <cstdio>

#include "files/shift_jis.h"
#include "runtime/compile_report.h"
#include "base/error_log.h"
#include "frame/message_box.h"
#include "language/script_args.h"

namespace tv {
namespace {

void Box(std::string_view captionUtf8, std::string_view textSjis) {
  ShowMessageBox(Sjis(captionUtf8), textSjis, MessageBoxKind::Error);
}

// Records the request and copies the name, since the script's own memory may change before
// RunScript reads it. An unreadable name leaves an earlier request as it was.
int32_t RequestWith(int32_t* args, int32_t request) {
  std::optional<std::string_view> name = ScriptArgs(args).Text(0);
  if (!name) return 1;  // no readable file name: nothing is requested
  Control().request = request;
  Control().requestedName.assign(*name);
  return 0;
}

int32_t CallScriptBuiltin(int32_t* args) { return RequestWith(args, kRequestCall); }
int32_t JumpScriptBuiltin(int32_t* args) { return RequestWith(args, kRequestJump); }
int32_t QuitBuiltin(int32_t*) {
  Control().request = kRequestQuit;
  return 0;
}
int32_t SetErrorRestrainBuiltin(int32_t* args) {
  Control().errorRestrain = ScriptArgs(args).Int(0) != 0;
  return 0;
}

}  // namespace

ScriptControl& Control() {
  static ScriptControl control;
  return control;
}

// The prepared code goes before the buffer it was made from. Left to the member's own destructor,
// it would outlive the buffer.
ScriptImage::~ScriptImage() {
  executable.reset();
  ScriptMemory::Instance().Free(buffer);
}

// Resetting the control record keeps a request or call depth of an earlier manager from reaching
// this one. The error result lives in script memory so that scripts can read it as a variable.
CScriptManager::CScriptManager(Engine engine) : VMContext(engine), compiler_(MakeScriptCompiler) {
  SetStackSize(kStackWords);
  errorResult_ = ScriptMemory::Instance().Allocate(4);
  Control() = ScriptControl{};
  names_.RegisterFunction("CallScript", CallScriptBuiltin);
  names_.RegisterFunction("JumpScript", JumpScriptBuiltin);
  names_.RegisterFunction("Quit", QuitBuiltin);
  names_.RegisterFunction("SetErrorRestrain", SetErrorRestrainBuiltin);
  names_.RegisterVariable("bErrorResult", errorResult_);
}

CScriptManager::~CScriptManager() {
  ReleasePluginModules(0);
  images_.clear();
  ScriptMemory::Instance().Free(errorResult_);
}

// The environment points at this manager's name tables and its import function captures `this`, so
// a pass must not outlive the manager. The importer is looked up at the time of the import; with
// none set, the import fails with 1. Null comes back when there is no factory or the factory makes
// nothing.
std::unique_ptr<CompilePass> CScriptManager::NewPass() {
  CompileEnvironment environment;
  environment.names = &names_;
  environment.import = [this](std::string_view name) { return importer_ ? importer_(name) : 1; };
  return compiler_ ? compiler_(environment) : nullptr;
}

void CScriptManager::ReportLoadFailure(std::string_view name, int result, bool reportMissing) {
  // Compile errors also go to standard error, boxes or not; the box says
  // where the file is and whether the line ends are to blame.
  CompileReport report;
  if (result > 0) {
    report = ReadCompileReport(name);
    PrintCompileReport(program_invocation_short_name, report);
  }
  // The restraint silences the boxes alone; compile errors have already gone to standard error.
  if (Control().errorRestrain) return;
  if (result < 0) {
    if (reportMissing) {
      Box("スクリプト読み込みエラー", Sjis("スクリプトファイル") + std::string(name) + Sjis("がありませんでした。"));
    }
  } else {
    std::string text = Sjis("コンパイルエラーが発生しました。(エラー内容はCompileError.txtを参照のこと)");
    if (!report.errorsUtf8.empty()) text += "\n" + SjisFromUtf8(report.errorFileHost);
    for (const std::string& f : report.lfFiles) text += "\n" + Sjis(LineEndHint(f));
    Box("スクリプト", text);
  }
}

// With a buffer size of 0 the script is compiled twice, first to measure it and then into a buffer
// of that size. Without a compiler the result is -1, as for a missing file. On every failure after
// the image is made, its destructor frees the buffer, and the image list stays as it was.
int CScriptManager::LoadScript(std::string_view name, bool reportMissing) {
  Control().requestedName.assign(name);

  uint32_t size = codeBufferSize_;
  if (size == 0) {
    std::unique_ptr<CompilePass> sizing = NewPass();
    int r = sizing ? sizing->Compile(name) : -1;
    if (r != 0) {
      ReportLoadFailure(name, r, reportMissing);
      return r;
    }
    size = sizing->MeasuredLength();
  }

  std::unique_ptr<CompilePass> pass = NewPass();
  if (!pass) {
    ReportLoadFailure(name, -1, reportMissing);
    return -1;
  }
  if (listing_) pass->OpenListing("debug_asm.txt");
  auto image = std::make_unique<ScriptImage>();
  image->name.assign(name);
  image->size = size;
  image->buffer = ScriptMemory::Instance().Allocate(size);
  if (image->buffer == 0) {
    ErrorLog(Sjis("CScriptManager::LoadScriptでコードバッファの確保に失敗"));
    Box("スクリプト", Sjis("スクリプト") + std::string(name) + Sjis("を読み込むメモリがありません。"));
    return 1;
  }
  pass->SetBuffer(image->buffer, size);
  int r = pass->Compile(name);
  if (r != 0) {
    ReportLoadFailure(name, r, reportMissing);
    return r;
  }

  // The caller's state is touched only once the new image can run.
  int prepared = 1;
  // `prepared` starts as a failure, so the image counts as ready only if Prepare sets it to 0.
  image->executable = Prepare(image->buffer, pass->CodeLength(), &prepared);
  Addr savedIp = IP();
  // The tests run in this order and stop at the first failure, after which the old instruction
  // pointer is put back for the caller.
  if (prepared != 0 || SetIP(image->buffer) != 0 || PushZero() != 0) {
    SetIP(savedIp);
    ErrorLog(Sjis("CScriptManager::LoadScriptで実行の準備に失敗"));
    Box("スクリプト", Sjis("スクリプト") + std::string(name) + Sjis("を実行する準備ができませんでした。"));
    return 1;
  }
  codeBase_ = image->buffer;
  images_.push_back(std::move(image));
  return 0;
}

void CScriptManager::DropCurrentImage() {
  if (!images_.empty()) images_.pop_back();
}

void CScriptManager::AddPluginModule(std::unique_ptr<PluginModule> module) { pluginModules_.push_back(std::move(module)); }

// Slots of released modules are null and are passed over.
const PluginModule* CScriptManager::FindPluginModule(std::string_view fullPath) const {
  for (const auto& m : pluginModules_)
    if (m && m->FullPath() == fullPath) return m.get();
  return nullptr;
}

// The function names go first, because their handlers lie in the libraries about to be unloaded.
// With modules of levels 0, 1 and 1 and a minimum of 1, slot 2 is released and then slot 1; the
// next module still gets number 3.
void CScriptManager::ReleasePluginModules(int32_t minLevel) {
  std::vector<int> dropped;
  for (size_t i = 0; i < pluginModules_.size(); ++i) {
    if (pluginModules_[i] && pluginModules_[i]->level() >= minLevel) dropped.push_back(static_cast<int>(i));
  }
  if (dropped.empty()) return;
  names_.RemovePluginFunctions([&](int module) {
    for (int d : dropped)
      if (d == module) return true;
    return false;
  });
  // Module numbers are positions in the list, so the slots stay; only the libraries go.
  // The last imported goes first, as a library may use one loaded before it.
  for (auto d = dropped.rbegin(); d != dropped.rend(); ++d) pluginModules_[*d].reset();
}

void CScriptManager::ReportFault() {
  const VMFault& fault = LastFault();
  // The top script is named when the fault lies in no image.
  const ScriptImage* where = images_.empty() ? nullptr : images_.back().get();
  for (const auto& image : images_) {
    // One unsigned comparison tests both ends: for a buffer at 0x1000 of size 0x200, address
    // 0x1100 gives 0x100 and matches, while 0x0F00 wraps to a huge value and does not.
    if (fault.instruction - image->buffer < image->size) where = image.get();
  }
  std::string text = (where ? where->name : std::string()) + " : " + Sjis(DescribeFault(fault));
  ErrorLog(text);
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, Utf8FromSjis(text).c_str());
  Box("スクリプトエラー", text);
}

// Loops until a script halts for the next frame or everything ends, so several jumps, calls and
// returns can happen within one call. A fault is handled before any pending request.
int CScriptManager::RunScript() {
  ScriptControl& control = Control();
  if (images_.empty()) return 0;
  for (;;) {
    const int vm = Run();
    if (vm == kFault) {
      ReportFault();
      return 0;
    }
    switch (control.request) {
      case kRequestNone:
        // A halt without a request is the normal end of a frame: the script goes on from there at
        // the next call.
        if (vm != 0) return vm;
        if (control.callDepth == 0) return 0;
        // A called script ended: its caller goes on after its halt.
        ReleasePluginModules(control.callDepth);
        // The modules of the ending level are released before this, while the depth still names
        // that level.
        --control.callDepth;
        DropCurrentImage();
        PopIP();
        control.request = kRequestNone;
        break;

      case kRequestJump:
        if (vm != 0) {
          Box("スクリプトエラー", Sjis("JumpScript実行後は、haltでなくreturnしてください"));
          return 0;
        }
        // The old image goes before the new one is loaded, so a failed jump has no script to go
        // back to and ends the run. The call depth stays, so plug-ins of this level remain loaded.
        DropCurrentImage();
        if (LoadScript(std::string(control.requestedName), true) != 0) {
          Box("スクリプト", Sjis("JumpScriptでスクリプトのロードに失敗しました。"));
          return 0;
        }
        control.request = kRequestNone;
        break;

      case kRequestCall: {
        // The caller must have halted, not returned, because it has to resume after its callee
        // ends.
        if (vm == 0) {
          Box("スクリプトエラー", Sjis("CallScript実行後は、returnでなくhaltしてください"));
          return 0;
        }
        // Saved before LoadScript, which points the machine at the new script.
        if (PushIP() != 0) {
          ErrorLog(Sjis("CScriptManager::RunScriptでスタックがあふれました"));
          Box("スクリプトエラー", Sjis("CallScriptでスクリプトのロードに失敗しました。"));
          return 0;
        }
        // Raised before loading so that plug-ins imported during compilation can be told from the
        // caller's: at depth 0 the callee loads at depth 1, and a failure releases levels 1 and
        // up.
        ++control.callDepth;
        const int r = LoadScript(std::string(control.requestedName), true);
        // Stored on success as well, so the variable always tells about the latest call.
        StoreWord(errorResult_, r);
        if (r == 0) {
          control.request = kRequestNone;
          break;
        }
        --control.callDepth;
        // Whatever the failed script imported belongs to no running script.
        ReleasePluginModules(control.callDepth + 1);
        if (!control.errorRestrain) {
          Box("スクリプトエラー", Sjis("CallScriptでスクリプトのロードに失敗しました。"));
          return 0;
        }
        // With errors restrained the caller goes on after its halt and can read the failure from
        // bErrorResult.
        PopIP();
        control.request = kRequestNone;
        break;
      }

      case kRequestQuit:
        ReleasePluginModules(0);
        return 0;

      default:
        control.request = kRequestNone;
        break;
    }
  }
}

}  // namespace tv
