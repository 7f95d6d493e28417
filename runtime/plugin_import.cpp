/*
 * Turns an import name into an ordered list of candidate paths and loads the first that works.
 * Names relative to the game come first, then the installed plug-in folders, so a game's own copy
 * wins over an installed one. A candidate that is no loadable library, or that fails to load, only
 * moves the search on.
 */
#include "runtime/plugin_import.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "files/paths.h"
#include "runtime/plugin_module.h"

namespace tv {
namespace {

// Empty means the built-in folders apply.
std::optional<std::vector<std::string>>& FolderOverride() {
  static std::optional<std::vector<std::string>> folders;
  return folders;
}

std::string ProgramFolder() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.parent_path().string();
}

// The name without folders and without a ".dll" or ".so" ending.
std::string BaseName(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // Endings match in either case, so "lib\Foo.DLL" becomes "Foo". A name that is nothing but an
  // ending, such as ".dll", is kept, so stripping an ending never leaves an empty name.
  for (std::string_view ending : {".dll", ".so"}) {
    if (name.size() > ending.size()) {
      std::string tail(name.substr(name.size() - ending.size()));
      for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (tail == ending) name.remove_suffix(ending.size());
    }
  }
  return std::string(name);
}

struct Candidate {
  std::string fullPath;  // as the system names it
  std::string hostPath;
};

std::vector<Candidate> Candidates(std::string_view name) {
  std::vector<Candidate> out;
  const std::string n(name);
  // For "foo" this tries foo, lib/foo.dll, foo.so and lib/foo.so, in that order.
  for (const std::string& tried : {n, "lib/" + n + ".dll", n + ".so", "lib/" + n + ".so"}) {
    std::string full = MakeFullPath(tried);
    out.push_back({full, HostPathFromSystem(full)});
  }
  const std::string base = BaseName(name);
  if (!base.empty()) {
    for (const std::string& folder : InstalledPluginFolders()) {
      std::string host = folder + "/" + base + ".so";
      out.push_back({SystemNameFromHost(host), host});
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> InstalledPluginFolders() {
  if (FolderOverride()) return *FolderOverride();
  std::vector<std::string> folders;
  const std::string program = ProgramFolder();
  if (!program.empty()) {
    folders.push_back(program);
    folders.push_back(program + "/" TV_PLUGINS_FROM_PROGRAM);
  }
#ifdef TV_PLUGIN_INSTALL_DIR
  folders.push_back(TV_PLUGIN_INSTALL_DIR);
#endif
  return folders;
}

void SetInstalledPluginFolders(std::vector<std::string> folders) {
  if (folders.empty()) {
    FolderOverride().reset();
  } else {
    FolderOverride() = std::move(folders);
  }
}

int ImportPlugin(CScriptManager& manager, std::string_view name) {
  if (name.empty()) return kPluginUnloadable;
  for (const Candidate& c : Candidates(name)) {
    // Modules are known by their system path, so a repeated import ends here without a second
    // load. This comes before the ELF check and needs no file access of its own.
    if (manager.FindPluginModule(c.fullPath) != nullptr) return kPluginLoaded;
    // A Windows library (or anything else) of the same name falls through
    // to the next candidate.
    if (!IsLoadableElf(c.hostPath)) continue;
    if (LoadedPlugin::Load(manager, c.hostPath, c.fullPath, Control().callDepth, manager.Sdk()) == kPluginLoaded)
      return kPluginLoaded;
  }
  return kPluginUnloadable;
}

}  // namespace tv
