// An installed game, in a folder its user cannot write to, saves into the
// user's own folder and reads its saves back from there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/write_overlay.h"
#include "tests/support/game_folder.h"

namespace tv::test {
namespace {

namespace fs = std::filesystem;

// Runs one script twice in a game folder without write permission and looks for its files under a
// separate home folder. The script adds one to a counter it loads and saves, so the counter tells
// whether a run found the previous run's save. It also writes a small file, reads it back and
// stores the result in a second flag file. The folders must be filled before their permissions are
// taken away.
constexpr const char* kScript =
    "int text[4];\n"
    "void main()\n{\n"
    "\tLoadGameFlag(\"save.dat\");\n"
    "\tgameflag[0] = gameflag[0] + 1;\n"
    "\tSaveGameFlag(\"save.dat\");\n"
    "\tstrcpy(&text, \"abc\");\n"
    "\tSaveFile(\"data/note.txt\", &text, 3);\n"
    "\tgameflag[1] = LoadFile(\"data/note.txt\", &text, 3);\n"
    "\tSaveGameFlag(\"check.dat\");\n"
    "}\n";

// A missing or short file gives an empty vector, so the callers' check for 1024 words also proves
// that the whole file was there.
std::vector<int32_t> FlagsIn(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<int32_t> words(1024);
  if (!in.read(reinterpret_cast<char*>(words.data()), 4096)) return {};
  return words;
}

TEST(ReadOnlyGame, WritesGoToTheUsersFolderAndReadsFindThemThere) {
  GameFolder game("read-only");
  game.WriteScript("script/gamestart.c", kScript);
  fs::create_directories(game.Path() / "data");
  // The home lies beside the game folder, not in it, so it stays writable when the game folder is
  // locked.
  fs::path home = game.Path().parent_path() / (game.Path().filename().string() + "-home");
  fs::create_directories(home);

  RunOptions options;
  options.environment["XDG_DATA_HOME"] = home.string();
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);  // where UserFolderForGame looks here too
  if (::geteuid() == 0) {
    // Root writes anywhere: run the game as a user who cannot.
    ASSERT_EQ(::access("/usr/bin/setpriv", X_OK), 0) << "setpriv is needed to run as another user";
    options.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    // Root created this folder, so user 65534 could not write there without becoming its owner.
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
  }
  for (const fs::path& p : {game.Path(), game.Path() / "data", game.Path() / "script"})
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);

  // Both runs share the home folder and nothing is cleared between them: the counter must be 1,
  // then 2.
  for (int runNumber = 1; runNumber <= 2; ++runNumber) {
    PlayerRun run = RunPlayer(game, options);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    fs::path user = UserFolderForGame(fs::canonical(game.Path()).string());
    // rfind from position 0 returns 0 only when the path begins with the home folder.
    ASSERT_EQ(user.string().rfind(home.string(), 0), 0u) << user;
    std::vector<int32_t> save = FlagsIn(user / "save.dat");
    ASSERT_EQ(save.size(), 1024u) << run.output;
    EXPECT_EQ(save[0], runNumber) << "the second run reads the first run's save";
    std::vector<int32_t> check = FlagsIn(user / "check.dat");
    ASSERT_EQ(check.size(), 1024u);
    EXPECT_EQ(check[1], 0) << "LoadFile finds the file SaveFile wrote";
    EXPECT_TRUE(fs::exists(user / "data" / "note.txt"));
  }
  EXPECT_FALSE(fs::exists(game.Path() / "save.dat"));
  EXPECT_FALSE(fs::exists(game.Path() / "data" / "note.txt"));
  // Entries can be removed only from a folder that is writable again.
  for (const fs::path& p : {game.Path(), game.Path() / "data", game.Path() / "script"})
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
  fs::remove_all(home);
}

}  // namespace
}  // namespace tv::test
