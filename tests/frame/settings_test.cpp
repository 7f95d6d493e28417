/*
 * Checks the settings file and the order in which a value is chosen. Lines ahead of the first
 * section hold for every game, and a section headed by a game's folder overrides them for that
 * game. ResolveSetting picks one value from option, environment, file and default, in that order;
 * ResolveSettings does so for a whole table, reports bad values and writes remembered options back
 * into the SettingsFile. Environment variables belong to the whole process, so the tests unset the
 * ones they used.
 */
#include "frame/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/current_folder.h"

namespace tv {
namespace {

// The last section ends its lines with a carriage return and a newline, so a parser that kept the
// carriage return would give a wrong game name and a wrong value.
constexpr char kFile[] =
    "# common to every game\n"
    "scale = 2\n"
    "engine = translator\n"
    "\n"
    "[/home/u/games/star]\n"
    "scale = 3\n"
    "\n"
    "[/home/u/games/other]\r\n"
    "engine = interpreter\r\n";

TEST(Settings, AGameSectionComesBeforeTheCommonPart) {
  SettingsFile f;
  f.Parse(kFile);
  struct Case {
    const char* game;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"/home/u/games/star", "scale", "3"},
      {"/home/u/games/star", "engine", "translator"},
      {"/home/u/games/other", "engine", "interpreter"},
      {"/home/u/games/other", "scale", "2"},
      {"/elsewhere", "scale", "2"},
      {"/elsewhere", "nothing", std::nullopt},
  };
  // The star section has no engine and the other section has no scale, so those two lookups fall
  // through to the common part, as does a game with no section at all.
  for (const Case& c : cases) EXPECT_EQ(f.Get(c.game, c.key), c.value) << c.game << " " << c.key;
}

TEST(Settings, SettingKeepsEveryOtherLine) {
  SettingsFile f;
  f.Parse(kFile);
  // The three calls cover three cases: a key that exists is changed in its place, a new key goes
  // after the last entry of its section and before the blank line, and a new section goes to the
  // end after a blank line.
  f.Set("/home/u/games/star", "scale", "1");
  f.Set("/home/u/games/star", "engine", "interpreter");
  f.Set("/new/game", "scale", "2");
  EXPECT_EQ(f.Text(),
            "# common to every game\n"
            "scale = 2\n"
            "engine = translator\n"
            "\n"
            "[/home/u/games/star]\n"
            "scale = 1\n"
            "engine = interpreter\n"
            "\n"
            "[/home/u/games/other]\n"
            "engine = interpreter\n"
            "\n"
            "[/new/game]\n"
            "scale = 2\n");
}

TEST(Settings, OptionThenEnvironmentThenFileThenDefault) {
  SettingsFile f;
  f.Parse("[/g]\nscale = 3\n");
  // A value inherited from the shell that runs the tests would otherwise come before the file.
  unsetenv("TV_TEST_SCALE");
  EXPECT_EQ(ResolveSetting(std::nullopt, "TV_TEST_SCALE", f, "/other", "scale", "1"), "1");
  EXPECT_EQ(ResolveSetting(std::nullopt, "TV_TEST_SCALE", f, "/g", "scale", "1"), "3");
  setenv("TV_TEST_SCALE", "2", 1);
  EXPECT_EQ(ResolveSetting(std::nullopt, "TV_TEST_SCALE", f, "/g", "scale", "1"), "2");
  // Environment, file and default give 2, 3 and 3 here, so a 1 can only come from the option.
  EXPECT_EQ(ResolveSetting(std::string("1"), "TV_TEST_SCALE", f, "/g", "scale", "3"), "1");
  unsetenv("TV_TEST_SCALE");
}

TEST(Settings, ATableResolvesChecksAndRemembers) {
  // One entry for each kind: a choice that is remembered, a choice that is not, a switch, and free
  // text with neither choices nor an environment variable. The switch takes words such as yes, off
  // and true and resolves to 1 or 0.
  const SettingDef table[] = {
      {.key = "size", .environment = "TV_TEST_SIZE", .fallback = "1", .choices = "1|2", .remembered = true},
      {.key = "look", .environment = "TV_TEST_LOOK", .fallback = "plain", .choices = "plain|fancy"},
      {.key = "big", .environment = "TV_TEST_BIG", .fallback = "0", .onOption = "--big", .offOption = "--small"},
      {.key = "name", .environment = "", .fallback = ""},
  };
  // environmentLook is null where the variable must be unset, and remembered is the expected
  // changed flag. Only size can raise it: option 2 is a valid choice and is kept, while option 5
  // is not among 1|2, so the default 1 is used, a problem is reported and the file stays as it
  // was.
  struct Case {
    const char* name;
    SettingValues options;
    const char* environmentLook;
    const char* file;
    SettingValues want;
    std::vector<std::string> problems;
    bool remembered;
  } cases[] = {
      {"defaults", {}, nullptr, "", {{"size", "1"}, {"look", "plain"}, {"big", "0"}, {"name", ""}}, {}, false},
      {"from the file, the game's own first",
       {},
       nullptr,
       "big = yes\nname = x\n[/g]\nlook = fancy\nbig = off\n",
       {{"size", "1"}, {"look", "fancy"}, {"big", "0"}, {"name", "x"}},
       {},
       false},
      {"environment over file", {}, "plain", "[/g]\nlook = fancy\n", {{"size", "1"}, {"look", "plain"}, {"big", "0"}, {"name", ""}}, {}, false},
      {"options over all, a remembered one kept",
       {{"size", "2"}, {"look", "fancy"}, {"big", "true"}},
       "plain",
       "size = 1\n",
       {{"size", "2"}, {"look", "fancy"}, {"big", "1"}, {"name", ""}},
       {},
       true},
      {"bad values: the default, said, nothing kept",
       {{"size", "5"}},
       "shiny",
       "[/g]\nbig = maybe\n",
       {{"size", "1"}, {"look", "plain"}, {"big", "0"}, {"name", ""}},
       {"size 5 is not 1 or 2; 1 is used", "look shiny is not plain or fancy; plain is used",
        "big maybe is not 1 or 0; 0 is used"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unset branch matters as much as the set one, since the value of an earlier row would
    // otherwise stay in force.
    c.environmentLook ? setenv("TV_TEST_LOOK", c.environmentLook, 1) : unsetenv("TV_TEST_LOOK");
    // Resolving may write to the file, so every row parses a fresh one.
    SettingsFile f;
    f.Parse(c.file);
    std::vector<std::string> problems;
    bool changed = false;
    EXPECT_EQ(ResolveSettings(table, c.options, f, "/g", &problems, &changed), c.want);
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(changed, c.remembered);
    if (c.remembered) {
      // The file of that row says 1, so a 2 shows that the option was written back.
      EXPECT_EQ(f.Get("/g", "size"), "2");
    }
  }
  unsetenv("TV_TEST_LOOK");
  // An empty default ("the build's own") is taken though it is no choice.
  const SettingDef engine{.key = "engine", .fallback = "", .choices = "a|b"};
  EXPECT_EQ(CheckedSettingValue(engine, ""), "");
  // nullopt marks a refused value, which is different from the accepted empty one above.
  EXPECT_EQ(CheckedSettingValue(engine, "c"), std::nullopt);
}

TEST(Settings, SavedFileIsReadBackAndMissingFilesAreEmpty) {
  test::CurrentFolder folder;
  std::string path = (folder.Path() / "config/tamvero/settings.ini").string();
  SettingsFile f;
  // Nothing is at this path yet. Load has to leave an empty file object that can still be filled,
  // and Save has to make the directories on the way.
  f.Load(path);
  EXPECT_EQ(f.Get("/g", "scale"), std::nullopt);
  f.Set("/g", "scale", "2");
  ASSERT_TRUE(f.Save());
  SettingsFile again;
  again.Load(path);
  EXPECT_EQ(again.Get("/g", "scale"), "2");
  // Save must leave no file of this name beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));

  // DefaultPath reads the variable when it is called, so setting it just before is enough.
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  EXPECT_EQ(SettingsFile::DefaultPath(), folder.Path().string() + "/tamvero/settings.ini");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tv
