// The user's settings: one small text file in the XDG config folder,
// "$XDG_CONFIG_HOME/tamvero/settings.ini" (~/.config/... by default), read
// once at start. Lines are "key = value"; "#" starts a comment; the lines
// before any section hold for every game, and a section "[/full/path/of/game]"
// holds what one game folder sets for itself, over the common value. Every
// setting also has an option and an environment variable; the order is
// option, environment, file, default. Nothing here changes what a script
// observes.
#pragma once

#include <optional>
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

}  // namespace tv
