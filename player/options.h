// The player's command line and the settings it knows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame/settings.h"

namespace tv {

// Every setting of the player, in the order help texts list them.
std::span<const SettingDef> PlayerSettings();

struct PlayerOptions {
  SettingValues settings;  // given as options, by key
  bool chooseGame = false;
  std::optional<std::string> folder;
};

enum class OptionAction { Run, Help, Version, Error };

struct ParsedOptions {
  OptionAction action = OptionAction::Run;
  std::string error;  // for Error: what was wrong, without the program name
};

// `args` without the program's own name.
ParsedOptions ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions* out);

std::string PlayerUsage();
std::string PlayerVersion();

}  // namespace tv
