// Plug-in libraries: ELF shared objects loaded with dlopen, whose exported
// function list joins the manager's plug-in table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/script_manager.h"

namespace tv {

enum : int { kPluginLoaded = 0, kPluginUnloadable = 1, kPluginNoInquire = 2 };

// True for a readable ELF shared object of this machine's kind.
bool IsLoadableElf(const std::string& hostPath);

class LoadedPlugin : public PluginModule {
 public:
  // Loads the library, appends its functions to `manager`'s plug-in table
  // and calls its set-up entries with `sdk`. A library whose function list
  // does not lie in its own memory counts as one without InquireFunction.
  static int Load(CScriptManager& manager, const std::string& hostPath, std::string fullPath, int32_t level,
                  Addr sdk);
  ~LoadedPlugin() override;
  std::string_view FullPath() const override { return fullPath_; }

  // SetScriptSDK again with the record it was given, when that was one.
  void ResendSdk() const;

 private:
  LoadedPlugin(int32_t level, void* handle, std::string fullPath);
  void* handle_;
  std::string fullPath_;
  Addr sdk_ = 0;
  Addr directory_ = 0;  // the text the directory entries got, kept while loaded
  struct Span {
    uintptr_t start, end;
    bool code;
  };
  std::vector<Span> memory_;  // the library's loaded segments

  friend bool InLoadedPlugin(const void* p, size_t length, bool code);
};

// True when `length` bytes at `p` lie in the memory of a loaded plug-in
// (and, when asked, in its code).
bool InLoadedPlugin(const void* p, size_t length, bool code);

// Every loaded plug-in that holds the record gets SetScriptSDK again.
void ResendSdkRecord();

// Calls an entry point with `word` as argument word 0 (in script memory).
int32_t CallPluginEntry(void* entry, int32_t word);

}  // namespace tv
