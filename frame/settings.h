// The user's settings: one small text file in the XDG config folder,
// "$XDG_CONFIG_HOME/tamvero/settings.ini" (~/.config/... by default), read
// once at start. Lines are "key = value"; "#" starts a comment; the lines
// before any section hold for every game, and a section "[/full/path/of/game]"
// holds what one game folder sets for itself, over the common value. Every
// setting also has an option and an environment variable; the order is
// option, environment, file, default. Nothing here changes what a script
// observes.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class SettingsFile {
 public:
  // Where the user's file lives; empty when neither XDG_CONFIG_HOME nor
  // HOME says.
  static std::string DefaultPath();

  // A missing or unreadable file is an empty one.
  void Load(const std::string& path);
  void Parse(std::string_view text);
  const std::string& Path() const { return path_; }

  // The game's own value, else the common one.
  std::optional<std::string> Get(std::string_view game, std::string_view key) const;
  // Sets the game's own value (empty game: the common one), keeping every
  // other line as it was.
  void Set(std::string_view game, std::string_view key, std::string_view value);
  std::string Text() const;
  // Writes beside the file and renames, making the folder; false on failure.
  bool Save() const;

 private:
  // Index of the line that starts the section (-1: the common part) and of
  // the line after its last one.
  bool FindSection(std::string_view game, int* begin, int* end) const;
  std::optional<int> FindKey(int begin, int end, std::string_view key) const;

  std::string path_;
  std::vector<std::string> lines_;
};

// One setting as the program sees it: the option's value when given, else
// the environment variable's, else the file's, else `fallback`.
std::string ResolveSetting(const std::optional<std::string>& option, const char* environmentName,
                           const SettingsFile& file, std::string_view game, std::string_view key,
                           std::string_view fallback);

// A setting the program knows: its key in the file, its option ("--" and
// the key, or a switch's own names), its environment variable and what it
// takes. A program lists its settings in one table of these.
struct SettingDef {
  std::string_view key = {};
  std::string_view environment = {};
  std::string_view fallback = {};
  // "a|b|c": the values taken; empty: any. A switch takes 1 or 0 (also
  // yes/no, on/off, true/false).
  std::string_view choices = {};
  std::string_view argument = {};  // the option's value in help texts ("N"); empty for a switch
  std::string_view help = {};      // one line for help texts
  // A switch's options: `onOption` alone means 1, `offOption` alone 0.
  std::string_view onOption = {}, offOption = {};
  bool remembered = false;    // a valid option value is saved for the game
  bool IsSwitch() const { return !onOption.empty(); }
};

// Values by key.
using SettingValues = std::map<std::string, std::string, std::less<>>;

// What a setting's value means as one of its choices ("1"/"0" for a
// switch), or nothing when it is none of them.
std::optional<std::string> CheckedSettingValue(const SettingDef& def, std::string_view value);

// Every setting of `table` resolved as ResolveSetting does from the
// options given (by key) and checked: a value that is none of the setting's
// choices is reported in `problems` ("scale 5 is not 1, 2 or 3; 1 is used")
// and the default is used instead. Remembered settings given as valid
// options are set in `file` for `game` (the caller saves it); `changed`
// says whether any was.
SettingValues ResolveSettings(std::span<const SettingDef> table, const SettingValues& options, SettingsFile& file,
                              std::string_view game, std::vector<std::string>* problems, bool* changed = nullptr);

}  // namespace tv
