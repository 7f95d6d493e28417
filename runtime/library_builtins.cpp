// LoadLibrary, FreeLibrary and GetFunction: libraries a script loads at run
// time, known to it by small non-zero tokens. Functions it looked up become
// traps when their library goes, so a stale address faults instead of
// calling unloaded code.
#include <dlfcn.h>

#include <map>
#include <vector>

#include "files/paths.h"
#include "language/native_functions.h"
#include "language/script_args.h"
#include "runtime/core_builtins.h"
#include "runtime/library_builtins.h"

namespace tv {
namespace {

struct ScriptLibrary {
  void* handle;
  std::vector<Addr> stubs;  // what GetFunction handed out
};

struct LibrarySet {
  std::map<int32_t, ScriptLibrary> libraries;
  int32_t next = 1;
};

LibrarySet& Libraries() {
  static LibrarySet set;
  return set;
}

void Close(ScriptLibrary& library) {
  for (Addr stub : library.stubs) NativeFunctions::Instance().Retire(stub);
  dlclose(library.handle);
}

}  // namespace

void FreeScriptLibraries() {
  LibrarySet& set = Libraries();
  while (!set.libraries.empty()) {
    ScriptLibrary library = set.libraries.begin()->second;
    set.libraries.erase(set.libraries.begin());
    Close(library);
  }
}

namespace builtin {

int32_t LoadLibrary(int32_t* args) {
  std::optional<std::string_view> name = ScriptArgs(args).Text(0);
  if (!name) {
    RefuseArgument("LoadLibrary");
    return 0;
  }
  const std::string host = HostPathFromSystem(MakeFullPath(*name));
  void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return 0;
  LibrarySet& set = Libraries();
  // Tokens stay positive and are not reused while the one before is held.
  while (set.next <= 0 || set.libraries.count(set.next) != 0) set.next = set.next <= 0 ? 1 : set.next + 1;
  const int32_t token = set.next++;
  set.libraries[token] = {handle, {}};
  return token;
}

int32_t FreeLibrary(int32_t* args) {
  LibrarySet& set = Libraries();
  auto it = set.libraries.find(ScriptArgs(args).Int(0));
  if (it == set.libraries.end()) return 1;
  ScriptLibrary library = it->second;
  set.libraries.erase(it);
  Close(library);
  return 0;
}

int32_t GetFunction(int32_t* args) {
  ScriptArgs a(args);
  auto it = Libraries().libraries.find(a.Int(0));
  std::optional<std::string_view> name = a.Text(1);
  if (it == Libraries().libraries.end() || !name) return 0;
  void* function = dlsym(it->second.handle, std::string(*name).c_str());
  if (function == nullptr) return 0;
  const Addr stub = NativeFunctions::Instance().Register(reinterpret_cast<BuiltinHandler>(function));
  if (stub != 0) it->second.stubs.push_back(stub);
  return static_cast<int32_t>(stub);
}

}  // namespace builtin
}  // namespace tv
