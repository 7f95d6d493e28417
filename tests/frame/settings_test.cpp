#include "frame/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/current_folder.h"

namespace tv {
namespace {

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
  for (const Case& c : cases) EXPECT_EQ(f.Get(c.game, c.key), c.value) << c.game << " " << c.key;
}

TEST(Settings, SettingKeepsEveryOtherLine) {
  SettingsFile f;
  f.Parse(kFile);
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
  unsetenv("TV_TEST_SCALE");
  EXPECT_EQ(ResolveSetting(std::nullopt, "TV_TEST_SCALE", f, "/other", "scale", "1"), "1");
  EXPECT_EQ(ResolveSetting(std::nullopt, "TV_TEST_SCALE", f, "/g", "scale", "1"), "3");
  setenv("TV_TEST_SCALE", "2", 1);
  EXPECT_EQ(ResolveSetting(std::nullopt, "TV_TEST_SCALE", f, "/g", "scale", "1"), "2");
  EXPECT_EQ(ResolveSetting(std::string("1"), "TV_TEST_SCALE", f, "/g", "scale", "3"), "1");
  unsetenv("TV_TEST_SCALE");
}

TEST(Settings, SavedFileIsReadBackAndMissingFilesAreEmpty) {
  test::CurrentFolder folder;
  std::string path = (folder.Path() / "config/tamvero/settings.ini").string();
  SettingsFile f;
  f.Load(path);
  EXPECT_EQ(f.Get("/g", "scale"), std::nullopt);
  f.Set("/g", "scale", "2");
  ASSERT_TRUE(f.Save());
  SettingsFile again;
  again.Load(path);
  EXPECT_EQ(again.Get("/g", "scale"), "2");
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));

  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  EXPECT_EQ(SettingsFile::DefaultPath(), folder.Path().string() + "/tamvero/settings.ini");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tv
