// Games run headless by the real player; they report through the files
// they write (flags, snapshots, the compile-error list).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/bmp_image.h"
#include "tests/support/game_folder.h"

namespace tv::test {
namespace {

using namespace std::chrono_literals;

// Plays whole games headless and checks what they leave behind: each script stores its results in
// gameflag, saves them or a picture to a file, and the test reads that file after the player has
// ended. The macro covers the common case; it declares the named PlayerRun in the caller's scope
// and leaves the test at once on a timeout, so that no half-written result is judged. Tests that
// need a game still running, such as two copies side by side or the demo, use PlayerProcess and
// end it by a flag file or a request.
#define RUN_GAME(game, run)        \
  PlayerRun run = RunPlayer(game); \
  ASSERT_FALSE(run.timedOut) << run.output

TEST(Game, AScriptThatReturnsEndsTheGameWithoutAQuestion) {
  GameFolder game("normal-end");
  game.WriteScript("script/gamestart.c", "void main()\n{\n\tgameflag[0] = 42;\n\tSaveGameFlag(\"flags.dat\");\n}\n");
  RUN_GAME(game, run);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<int32_t> flags = game.ReadFlags("flags.dat");
  // SaveGameFlag writes the whole array of 1024 numbers, whatever the script has set. A missing or
  // short file stops the test here, before flags[0] is read.
  ASSERT_EQ(flags.size(), 1024u);
  EXPECT_EQ(flags[0], 42);
  EXPECT_EQ(run.output.find("本当に終了するのですか？"), std::string::npos) << run.output;
}

TEST(Game, EachHaltIsOnePacedFrameAndTheNextFrameGoesOnAfterIt) {
  GameFolder game("halt");
  // The counter goes up before the halt, so it reaches 30 only if each new frame goes on after the
  // halt with its variables intact. A restart of main would set it back to 0.
  game.WriteScript("script/gamestart.c",
                   "int i;\n"
                   "void main()\n{\n"
                   "\tSetFPS(60);\n"
                   "\tResetTime(0);\n"
                   "\ti = 0;\n"
                   "\twhile (i < 30) {\n\t\ti = i + 1;\n\t\thalt;\n\t}\n"
                   "\tgameflag[0] = i;\n"
                   "\tgameflag[1] = GetTime(0);\n"
                   "\tSaveGameFlag(\"flags.dat\");\n}\n");
  RUN_GAME(game, run);
  std::vector<int32_t> flags = game.ReadFlags("flags.dat");
  ASSERT_EQ(flags.size(), 1024u) << run.output;
  EXPECT_EQ(flags[0], 30);
  // 30 frames at 60 a second: about half a second, never less than 29 budgets.
  EXPECT_GE(flags[1], 29 * 16);
  // The upper limit is loose, six times the expected half second, so that a busy machine does not
  // fail the test.
  EXPECT_LT(flags[1], 3000);
}

TEST(Game, CompileErrorsInEitherStartScriptAreListedAndEndTheGame) {
  struct Case {
    const char* script;
    int exitCode;
  };
  for (Case c : {Case{"script/gamestart.c", 0}, Case{"script/gameinit.c", 1}}) {
    SCOPED_TRACE(c.script);
    GameFolder game("compile-error");
    game.WriteScript("script/gamestart.c", "void main()\n{\n\tgameflag[0] = 1;\n\tSaveGameFlag(\"flags.dat\");\n}\n");
    // For gamestart.c this overwrites the good script just written; for gameinit.c it adds a
    // broken one beside it.
    game.WriteScript(c.script, "void main()\n{\n\tnosuchthing(;\n}\n");
    RUN_GAME(game, run);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE(game.Exists("CompileError.txt"));
    EXPECT_NE(run.output.find("コンパイルエラーが発生しました。(エラー内容はCompileError.txtを参照のこと)"), std::string::npos)
        << run.output;
    // In the gameinit.c case the start script is sound and would have saved this file, so its
    // absence shows that the game ended before reaching it.
    EXPECT_FALSE(game.Exists("flags.dat"));
  }
}

TEST(Game, AMissingInitialisationScriptIsSilent) {
  GameFolder game("no-init");
  game.WriteScript("script/gamestart.c", "void main()\n{\n\tgameflag[0] = 7;\n\tSaveGameFlag(\"flags.dat\");\n}\n");
  RUN_GAME(game, run);
  EXPECT_EQ(run.exitCode, 0);
  // at() throws on an empty list, so a missing flag file fails the test instead of reading past
  // the end.
  EXPECT_EQ(game.ReadFlags("flags.dat").at(0), 7);
  EXPECT_EQ(run.output.find("gameinit"), std::string::npos) << run.output;
}

TEST(Game, TheInitialisationScriptShapesTheWindowAndDisplay) {
  GameFolder game("set-window");
  game.WriteScript("script/gameinit.c",
                   "void main()\n{\n\tSetConstParam(\"caption\", \"Shaped\");\n\tSetWindow(1, 320, 240, 32);\n}\n");
  // The order matters: modes 0 and 3 are refused first, then SetDisplayMode sets the two codes
  // that ChangeDisplayMode(1) and (2) go by. GetBpp stands between these two because it has to
  // report the full-screen depth.
  game.WriteScript("script/gamestart.c",
                   "void main()\n{\n"
                   "\tEnableBackupPlane();\n"
                   "\tSetFillColorRGB(0, 0, 255);\n"
                   "\tClearSecondary();\n"
                   "\tSnapToBackupPlane();\n"
                   "\thalt;\n"
                   "\tgameflag[0] = SaveBackupPlane(\"shot.bmp\");\n"
                   "\tgameflag[1] = ChangeDisplayMode(0);\n"
                   "\tgameflag[2] = ChangeDisplayMode(3);\n"
                   "\tSetDisplayMode(4, 0);\n"
                   "\tgameflag[3] = ChangeDisplayMode(1);\n"
                   "\tgameflag[4] = GetBpp();\n"
                   "\tgameflag[5] = ChangeDisplayMode(2);\n"
                   "\tSaveGameFlag(\"flags.dat\");\n}\n");
  RUN_GAME(game, run);
  std::vector<int32_t> flags = game.ReadFlags("flags.dat");
  ASSERT_EQ(flags.size(), 1024u) << run.output;
  EXPECT_EQ(flags[0], 0);
  // A missing picture becomes empty text, so the assertion below reports it and nothing is read
  // through an empty optional.
  std::optional<BmpImage> shot = ParseBmp24(game.Read("shot.bmp").value_or(""));
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 320);
  EXPECT_EQ(shot->height, 240);
  // Red is in the high byte and blue in the low one, so pure blue from SetFillColorRGB(0, 0, 255)
  // reads 0x0000FF.
  EXPECT_EQ(shot->At(0, 0), 0x0000FFu);
  EXPECT_EQ(flags[1], 1);  // neither 1 nor 2: nothing changes
  EXPECT_EQ(flags[2], 1);
  EXPECT_EQ(flags[3], 0);  // code 4: full screen 640 x 480 at 32 bits
  EXPECT_EQ(flags[4], 32);
  EXPECT_EQ(flags[5], 0);  // code 0: back to a window
}

TEST(Game, AFullScreenStartRunsAtTheRequestedDepth) {
  GameFolder game("full-screen");
  game.WriteScript("script/gameinit.c", "void main()\n{\n\tSetWindow(0, 640, 480, 16);\n}\n");
  game.WriteScript("script/gamestart.c",
                   "void main()\n{\n"
                   "\tgameflag[0] = GetBpp();\n"
                   "\tgameflag[1] = ChangeDisplayMode(1);\n"  // code A, 0 at first: a window at the desktop's depth
                   "\tgameflag[2] = GetBpp();\n"
                   "\tSaveGameFlag(\"flags.dat\");\n}\n");
  RUN_GAME(game, run);
  std::vector<int32_t> flags = game.ReadFlags("flags.dat");
  ASSERT_EQ(flags.size(), 1024u) << run.output;
  // 16 is the depth that SetWindow asked for in full screen; after the change to a window the same
  // query gives 32, the depth of the desktop.
  EXPECT_EQ(flags[0], 16);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(flags[2], 32);
}

TEST(Game, BrightnessDarkensTheFinishedFrameOfADirectColourScreen) {
  GameFolder game("brightness");
  game.WriteScript("script/gameinit.c", "void main()\n{\n\tSetWindow(1, 64, 48, 32);\n}\n");
  // Both pictures use the same fill colour and differ in brightness alone. The snap is requested
  // before the halt and saved after it, so that the frame is finished in between.
  game.WriteScript("script/gamestart.c",
                   "void main()\n{\n"
                   "\tEnableBackupPlane();\n"
                   "\tSetFillColorRGB(200, 100, 40);\n"
                   "\tClearSecondary();\n"
                   "\tSetBrightness(128);\n"
                   "\tSnapToBackupPlane();\n"
                   "\thalt;\n"
                   "\tSaveBackupPlane(\"dark.bmp\");\n"
                   "\tSetBrightness(256);\n"
                   "\tClearSecondary();\n"
                   "\tSnapToBackupPlane();\n"
                   "\thalt;\n"
                   "\tSaveBackupPlane(\"plain.bmp\");\n}\n");
  RUN_GAME(game, run);
  std::optional<BmpImage> dark = ParseBmp24(game.Read("dark.bmp").value_or(""));
  std::optional<BmpImage> plain = ParseBmp24(game.Read("plain.bmp").value_or(""));
  ASSERT_TRUE(dark && plain) << run.output;
  // 0xC86428 is 200, 100, 40: at brightness 256 the colours come out unchanged.
  EXPECT_EQ(plain->At(10, 10), 0xC86428u);
  uint32_t d = dark->At(10, 10);
  // Brightness 128 is half of 256, so 200, 100, 40 become 100, 50, 20. The margin of 2 allows for
  // rounding.
  EXPECT_NEAR(int(d >> 16), 100, 2);
  EXPECT_NEAR(int(d >> 8 & 255), 50, 2);
  EXPECT_NEAR(int(d & 255), 20, 2);
}

// A game that runs until the test leaves a flag file for it.
void WriteWaitingGame(const GameFolder& game, bool multiInstance) {
  // Without this script the setting keeps its default, which is the one-copy case.
  if (multiInstance) game.WriteScript("script/gameinit.c", "void main()\n{\n\tSetConstParam(\"ENABLEMULTIAPP\", 1);\n}\n");
  game.WriteScript("script/gamestart.c",
                   "void main()\n{\n\tloop {\n\t\tif (LoadGameFlag(\"stop.dat\") == 0) return;\n\t\thalt;\n\t}\n}\n");
}

TEST(Game, ASecondCopyOfTheSameGameEndsUnlessTheGameAllowsSeveral) {
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "several allowed" : "one copy");
    GameFolder game("instances");
    WriteWaitingGame(game, multi);
    PlayerProcess first(game);
    // The first copy needs time to start and make itself known, or the second could come up as the
    // first.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(first.Running());
    PlayerProcess second(game);
    std::this_thread::sleep_for(300ms);
    if (multi) {
      EXPECT_TRUE(second.Running());
    } else {
      PlayerRun run = second.Wait(2s);
      EXPECT_EQ(run.exitCode, 1) << run.output;
    }
    // 4096 zero bytes are 1024 flags of four bytes, a complete flag file, so LoadGameFlag returns
    // 0 and the script returns. Both copies run in this folder, so one file ends them both.
    game.Write("stop.dat", std::string(4096, '\0'));
    EXPECT_EQ(first.Wait(10s).exitCode, 0);
    if (multi) {
      EXPECT_EQ(second.Wait(10s).exitCode, 0);
    }
  }
}

// The demo game as the build makes it: its pictures load (else it would end
// at once) and its title runs until the desktop asks it to end.
TEST(Game, TheDemoRunsUntilItIsAskedToEnd) {
  GameFolder game("demo");
  // The demo is copied so that the run works on its own folder and leaves the build's files alone.
  std::filesystem::copy(TV_DEMO_DIR, game.Path(), std::filesystem::copy_options::recursive |
                                                      std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(game.Exists("sprites.bmp"));
  PlayerProcess demo(game);
  std::this_thread::sleep_for(700ms);
  // Still running after 700 ms means that the pictures have loaded, as a failed load would have
  // ended the game by now.
  EXPECT_TRUE(demo.Running());
  demo.Terminate();
  PlayerRun run = demo.Wait(10s);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(game.Exists("CompileError.txt")) << run.output;
  EXPECT_EQ(run.output.find('['), std::string::npos) << run.output;  // no message box
}

}  // namespace
}  // namespace tv::test
