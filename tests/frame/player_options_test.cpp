/*
 * Runs whole command lines through ParsePlayerOptions and compares the outcome, then holds the
 * help text against the table of settings. The parser gathers settings as text by key and leaves
 * checking their values for later, while unknown options, missing values and a second folder are
 * errors at once. A request for the version ends the reading, so a bad option after it does no
 * harm.
 */
#include "player/options.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(PlayerOptions, CommandLines) {
  // Rows that leave out chooseGame expect false. Switches are stored under one key, so --window is
  // expected as fullscreen 0 and not as a setting of its own.
  struct Case {
    std::vector<std::string> args;
    OptionAction action;
    SettingValues settings;
    std::optional<std::string> folder;
    bool chooseGame = false;
  } cases[] = {
      {{}, OptionAction::Run, {}, std::nullopt},
      {{"game"}, OptionAction::Run, {}, "game"},
      {{"--scale", "2", "game"}, OptionAction::Run, {{"scale", "2"}}, "game"},
      {{"--scale=3", "--engine=interpreter"}, OptionAction::Run, {{"scale", "3"}, {"engine", "interpreter"}}, std::nullopt},
      {{"--fullscreen", "--filter", "smooth"}, OptionAction::Run, {{"fullscreen", "1"}, {"filter", "smooth"}}, std::nullopt},
      {{"--fullscreen", "--window"}, OptionAction::Run, {{"fullscreen", "0"}}, std::nullopt},  // the last one counts
      {{"--fullscreen=no"}, OptionAction::Run, {{"fullscreen", "no"}}, std::nullopt},  // checked when resolved
      {{"--choose-game"}, OptionAction::Run, {}, std::nullopt, true},
      {{"--", "--help"}, OptionAction::Run, {}, "--help"},  // a folder of that name
      {{"--", "-odd", "--scale"}, OptionAction::Error, {}, "-odd"},
      {{"-"}, OptionAction::Run, {}, "-"},
      {{"game", "--help"}, OptionAction::Help, {}, "game"},
      {{"-h"}, OptionAction::Help, {}, std::nullopt},
      {{"--version", "--bogus"}, OptionAction::Version, {}, std::nullopt},
      {{"--bogus"}, OptionAction::Error, {}, std::nullopt},
      {{"-x"}, OptionAction::Error, {}, std::nullopt},
      {{"--window=1", "--scalex"}, OptionAction::Error, {}, std::nullopt},
      {{"--scale"}, OptionAction::Error, {}, std::nullopt},
      {{"a", "b"}, OptionAction::Error, {}, "a"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    PlayerOptions o;
    ParsedOptions r = ParsePlayerOptions(c.args, &o);
    EXPECT_EQ(r.action, c.action) << r.error;
    // The message must be there exactly when the action is Error, so help and version requests
    // have to leave it empty.
    EXPECT_EQ(r.action == OptionAction::Error, !r.error.empty());
    // An error row is judged by its action and message alone; the settings and folder in it are
    // not compared.
    if (r.action == OptionAction::Error) continue;
    EXPECT_EQ(o.settings, c.settings);
    EXPECT_EQ(o.folder, c.folder);
    EXPECT_EQ(o.chooseGame, c.chooseGame);
  }
  PlayerOptions o;
  EXPECT_NE(ParsePlayerOptions({"--bogus"}, &o).error.find("--bogus"), std::string::npos);
}

TEST(PlayerOptions, TheHelpNamesEveryOptionAndSetting) {
  std::string help = PlayerUsage();
  for (const char* word : {"--choose-game", "--version", "--help", "--window", " -- "}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  for (const SettingDef& d : PlayerSettings()) {
    SCOPED_TRACE(d.key);
    // A switch is listed by its on option, any other setting by its key, as --scale is for scale.
    EXPECT_NE(help.find(d.IsSwitch() ? std::string(d.onOption) : "--" + std::string(d.key)), std::string::npos);
    EXPECT_NE(help.find(std::string(d.key) + " = "), std::string::npos);
    EXPECT_NE(help.find(d.environment), std::string::npos);
  }
  // Goes from one newline to the next; end - start is the length without the newline, so a line
  // may hold 79 bytes at most.
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace tv
