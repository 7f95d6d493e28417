// The player started headless in game folders made here.
#include <gtest/gtest.h>

#include "tests/support/game_folder.h"

namespace tv::test {
namespace {

// Starts the player in situations where no game can run and checks its exit code and messages. A
// missing start script is reported and ends with 0, whereas a missing folder or display ends with
// 1.
TEST(PlayerStart, AGameWithoutAStartScriptSaysSoAndEnds) {
  GameFolder game("nostart");
  PlayerRun run = RunPlayer(game);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("スクリプトファイルscript/gamestart.cがありませんでした。"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("本当に終了するのですか？"), std::string::npos);  // no close question
}

TEST(PlayerStart, AFolderArgumentRunsTheGameThere) {
  GameFolder game("dirarg");
  RunOptions options;
  // The folder has no start script, so the message naming that script shows that the player got as
  // far as looking for it.
  options.inFolder = false;
  PlayerRun run = RunPlayer(game, options);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("script/gamestart.c"), std::string::npos);

  options.arguments = {};
  // Created and then removed, which leaves a path with nothing behind it; the output must name
  // that path.
  GameFolder missing("gone");
  std::filesystem::remove_all(missing.Path());
  run = RunPlayer(missing, options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find(missing.Path().string()), std::string::npos) << run.output;
}

TEST(PlayerStart, NoDisplayAtAllEndsWithTheWindowFailureBox) {
  GameFolder game("nodisplay");
  game.WriteScript("script/gamestart.c", "void main()\n{\n}\n");
  RunOptions options;
  options.headless = false;
  // The dummy audio driver keeps sound out of the test, so only the display can fail.
  options.environment = {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":9999"}, {"SDL_AUDIODRIVER", "dummy"}};
  PlayerRun run = RunPlayer(game, options);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("[CreateWindowに失敗] 再起動すればなおるかも？"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tv::test
