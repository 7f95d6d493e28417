// `import`: where a plug-in's library is looked for, and its loading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/script_manager.h"

namespace tv {

// Loads the plug-in `name` for `manager` at the current CallScript level: 0
// when it is loaded (or already was), non-zero when no candidate loads.
int ImportPlugin(CScriptManager& manager, std::string_view name);

// Host folders of the plug-ins installed with the player: beside the
// program (a build tree), its ../lib/tamvero, and the configured install
// folder. A test may name its own; an empty list restores these.
std::vector<std::string> InstalledPluginFolders();
void SetInstalledPluginFolders(std::vector<std::string> folders);

}  // namespace tv
