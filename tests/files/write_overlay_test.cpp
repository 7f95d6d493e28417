/*
 * Checks where a game's writes go when its own folder is left untouched: first how the user's
 * folder is named from the game path, then which paths are redirected there. Environment variables
 * and the overlay are process-wide, so each test puts them back before it ends.
 */
#include "files/write_overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tv {
namespace {

TEST(WriteOverlay, TheUsersFolderIsKeyedByTheWholeGamePath) {
  ::setenv("XDG_DATA_HOME", "/data", 1);
  // The trailing slash is dropped, / becomes %2F and % becomes %25. Escaping the percent sign too
  // keeps a folder really named %2F distinct from a slash.
  EXPECT_EQ(UserFolderForGame("/opt/games/a%b/"), "/data/tamvero/games/%2Fopt%2Fgames%2Fa%25b");
  // Two folders whose names differ only in where the slashes are stay apart.
  EXPECT_NE(UserFolderForGame("/a/b_c"), UserFolderForGame("/a_b/c"));
  ::unsetenv("XDG_DATA_HOME");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(UserFolderForGame("/g"), "/home/u/.local/share/tamvero/games/%2Fg");
  ::setenv("HOME", home.c_str(), 1);
}

// /games/gx shares the leading characters but is another folder, and /games/g/../h leaves the
// folder once resolved, so a plain prefix comparison would get both wrong. The folder itself does
// not move either.
TEST(WriteOverlay, OnlyPathsInsideTheGameFolderMove) {
  std::filesystem::path user = std::filesystem::path(testing::TempDir()) / "tv-overlay-user";
  SetWriteOverlay("/games/g", user.string());
  struct Case {
    const char* path;
    bool moves;
  };
  for (Case c : {Case{"/games/g/save.dat", true}, Case{"/games/g/sub/x", true}, Case{"/games/gx/save.dat", false},
                 Case{"/games/g/../h/save.dat", false}, Case{"/elsewhere/save.dat", false}, Case{"/games/g", false}}) {
    SCOPED_TRACE(c.path);
    std::string to = OverlayWritePath(c.path);
    EXPECT_EQ(to != c.path, c.moves) << to;
    // Nothing is there yet, so reads stay where they were.
    EXPECT_EQ(OverlayReadPath(c.path), c.path);
  }
  // Empty paths switch the overlay off again, which the last check confirms.
  SetWriteOverlay({}, {});
  std::filesystem::remove_all(user);
  EXPECT_EQ(OverlayWritePath("/games/g/save.dat"), "/games/g/save.dat");
}

}  // namespace
}  // namespace tv
