// Games on a real X server (Xvfb): the presented frame read back from the
// screen, the paused banner, and key presses reaching the script.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/game_folder.h"
#include "tests/support/xvfb.h"

namespace tv::test {
namespace {

using namespace std::chrono_literals;

// The window's client area sits where "WINDOWPOS" puts it (no window
// manager runs on the test server).
constexpr int kX = 50, kY = 40;

constexpr char kInit[] =
    "void main()\n{\n"
    "\tSetConstParam(\"CAPTION\", \"desktop-game\");\n"
    "\tSetConstParam(\"WINDOWPOS\", 50, 40);\n"
    "\tSetWindow(1, %d, %d, %d);\n}\n";

std::string Init(int depth, int width = 320, int height = 240) {
  char buf[512];
  std::snprintf(buf, sizeof buf, kInit, width, height, depth);
  return buf;
}

class DesktopGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbServer::Available() || FindTool("xdotool").empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    x = std::make_unique<XvfbServer>(800, 600);
    if (!x->Ok()) GTEST_SKIP() << "Xvfb did not start";
  }
  RunOptions OnDisplay() {
    RunOptions o;
    o.headless = false;
    o.environment = {{"DISPLAY", x->Display()}, {"SDL_AUDIODRIVER", "dummy"}};
    return o;
  }
  // The screen once `ready` holds for it, or the last one after ten seconds.
  Screenshot WaitFor(const std::function<bool(const Screenshot&)>& ready) {
    Screenshot shot;
    for (int i = 0; i < 500; ++i) {
      shot = x->Capture();
      if (shot.width > 0 && ready(shot)) break;
      std::this_thread::sleep_for(20ms);
    }
    return shot;
  }
  std::string WindowId(const std::string& title) { return WaitForWindow(*x, title); }
  // Another game with a small window in the corner, given the focus; null
  // when its window did not appear.
  std::unique_ptr<PlayerProcess> FocusAnotherGame(const GameFolder& other) {
    other.WriteScript("script/gameinit.c",
                      "void main()\n{\n\tSetConstParam(\"CAPTION\", \"other-game\");\n"
                      "\tSetConstParam(\"WINDOWPOS\", 720, 540);\n\tSetWindow(1, 64, 48, 32);\n}\n");
    other.WriteScript("script/gamestart.c", "void main()\n{\n\tloop { halt; }\n}\n");
    auto game = std::make_unique<PlayerProcess>(other, OnDisplay());
    std::string id = WindowId("other-game");
    if (id.empty()) return nullptr;
    RunTool(*x, {"xdotool", "windowfocus", "--sync", id});
    return game;
  }
  std::unique_ptr<XvfbServer> x;
};

TEST_F(DesktopGame, ThePresentedFrameShowsTheSecondaryShiftedByItsOffsetWithFilledStrips) {
  GameFolder game("offset");
  game.WriteScript("script/gameinit.c", Init(32));
  game.WriteScript("script/gamestart.c",
                   "void main()\n{\n"
                   "\tloop {\n"
                   "\t\tSetFillColorRGB(0, 0, 255);\n"
                   "\t\tClearSecondary();\n"
                   "\t\tSetFillColorRGB(255, 0, 0);\n"
                   "\t\tClearSecondaryRect(0, 0, 1, 1);\n"
                   "\t\tSetFillColorRGB(0, 255, 0);\n"
                   "\t\tSetSecondaryOffset(8, -4);\n"
                   "\t\thalt;\n\t}\n}\n");
  PlayerProcess player(game, OnDisplay());
  // The secondary's top-left pixel (red) shows 8 right and 4 up: its row 4
  // lands on the client's top row.
  // Wait for a whole presented frame: the picture and both strips.
  Screenshot shot = WaitFor([](const Screenshot& s) {
    return s.At(kX + 8, kY + 100) == 0x0000FF && s.At(kX, kY + 100) == 0x00FF00 && s.At(kX + 100, kY + 239) == 0x00FF00;
  });
  ASSERT_GT(shot.width, 0);
  EXPECT_EQ(shot.At(kX + 8, kY + 100), 0x0000FFu);
  for (int y : {0, 100, 235}) {
    EXPECT_EQ(shot.At(kX, kY + y), 0x00FF00u) << "left strip, row " << y;
    EXPECT_EQ(shot.At(kX + 7, kY + y), 0x00FF00u) << "left strip, row " << y;
  }
  for (int x0 : {0, 100, 319}) {
    EXPECT_EQ(shot.At(kX + x0, kY + 236), 0x00FF00u) << "bottom strip, column " << x0;
    EXPECT_EQ(shot.At(kX + x0, kY + 239), 0x00FF00u) << "bottom strip, column " << x0;
  }
  EXPECT_EQ(shot.At(kX + 319, kY + 235), 0x0000FFu);
  player.Terminate();
  PlayerRun run = player.Wait(10s);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("本当に終了するのですか？"), std::string::npos);
}

TEST_F(DesktopGame, BrightnessOfAnEightBitScreenGoesThroughThePalette) {
  GameFolder game("palette");
  game.WriteScript("script/gameinit.c", Init(8));
  // 3-3-2 ramp: entry 10 + 127 is white in the screen palette of 8-bit modes.
  game.WriteScript("script/gamestart.c",
                   "void main()\n{\n"
                   "\tSetFillColorRGB(255, 255, 255);\n"
                   "\tloop {\n"
                   "\t\tClearSecondary();\n"
                   "\t\tSetBrightness(128);\n"
                   "\t\thalt;\n\t}\n}\n");
  PlayerProcess player(game, OnDisplay());
  Screenshot shot = WaitFor([](const Screenshot& s) {
    uint32_t p = s.At(kX + 100, kY + 100);
    return p != 0 && p != 0xFFFFFF;
  });
  ASSERT_GT(shot.width, 0);
  uint32_t p = shot.At(kX + 100, kY + 100);
  EXPECT_NEAR(int(p >> 16), 128, 3);
  EXPECT_NEAR(int(p >> 8 & 255), 128, 3);
  EXPECT_NEAR(int(p & 255), 128, 3);
  player.Terminate();
  EXPECT_EQ(player.Wait(10s).exitCode, 0);
}

TEST_F(DesktopGame, LosingTheFocusPausesBehindTheBannerAndTheGameGoesOnAfterwards) {
  GameFolder game("pause");
  game.WriteScript("script/gameinit.c", Init(32, 640, 480));
  // Each frame is red; the fill colour left behind (navy) is what the
  // banner's clearing shows.
  game.WriteScript("script/gamestart.c",
                   "void main()\n{\n"
                   "\tloop {\n"
                   "\t\tSetFillColorRGB(255, 0, 0);\n"
                   "\t\tClearSecondary();\n"
                   "\t\tSetFillColorRGB(0, 0, 128);\n"
                   "\t\thalt;\n\t}\n}\n");
  PlayerProcess player(game, OnDisplay());
  std::string ours = WindowId("desktop-game");
  ASSERT_FALSE(ours.empty());
  RunTool(*x, {"xdotool", "windowfocus", "--sync", ours});
  WaitFor([](const Screenshot& s) { return s.At(kX + 10, kY + 10) == 0xFF0000; });

  // Another window takes the focus.
  GameFolder other("pause-other");
  std::unique_ptr<PlayerProcess> second = FocusAnotherGame(other);
  ASSERT_TRUE(second);

  // The banner: white text from (160, 230) on the cleared secondary.
  Screenshot shot = WaitFor([](const Screenshot& s) { return s.At(kX + 10, kY + 10) == 0x000080; });
  EXPECT_EQ(shot.At(kX + 10, kY + 10), 0x000080u);
  // Anti-aliased: ink from white to the fill, and nowhere else.
  int ink = 0, white = 0, inkElsewhere = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x0 = 0; x0 < 640; ++x0) {
      bool inBanner = y >= 228 && y < 256 && x0 >= 158 && x0 < 520;
      uint32_t p = shot.At(kX + x0, kY + y);
      (inBanner ? ink : inkElsewhere) += p != 0x000080;
      white += p == 0xFFFFFF;
    }
  }
  EXPECT_GT(ink, 300);
  EXPECT_GT(white, 20);
  EXPECT_EQ(inkElsewhere, 0);

  // Back in front, the game draws again.
  RunTool(*x, {"xdotool", "windowfocus", "--sync", ours});
  shot = WaitFor([](const Screenshot& s) { return s.At(kX + 10, kY + 10) == 0xFF0000; });
  EXPECT_EQ(shot.At(kX + 300, kY + 235), 0xFF0000u);
  second->Terminate();
  player.Terminate();
  EXPECT_EQ(player.Wait(10s).exitCode, 0);
  second->Wait(10s);
}

TEST_F(DesktopGame, WithPausingOffTheGameKeepsRunningBehindAnotherWindow) {
  GameFolder game("no-pause");
  game.WriteScript("script/gameinit.c",
                   "void main()\n{\n\tSetConstParam(\"ENABLEPAUSE\", 0);\n"
                   "\tSetConstParam(\"CAPTION\", \"desktop-game\");\n\tSetConstParam(\"WINDOWPOS\", 50, 40);\n"
                   "\tSetWindow(1, 320, 240, 32);\n}\n");
  // The picture alternates between red and green every frame.
  game.WriteScript("script/gamestart.c",
                   "int n;\n"
                   "void main()\n{\n\tloop {\n"
                   "\t\tn = 1 - n;\n"
                   "\t\tif (n) SetFillColorRGB(255, 0, 0); else SetFillColorRGB(0, 255, 0);\n"
                   "\t\tClearSecondary();\n\t\thalt;\n\t}\n}\n");
  PlayerProcess player(game, OnDisplay());
  std::string ours = WindowId("desktop-game");
  ASSERT_FALSE(ours.empty());
  RunTool(*x, {"xdotool", "windowfocus", "--sync", ours});
  GameFolder other("no-pause-other");
  std::unique_ptr<PlayerProcess> second = FocusAnotherGame(other);
  ASSERT_TRUE(second);
  std::this_thread::sleep_for(200ms);
  // Still changing while in the background.
  bool red = false, green = false;
  for (int i = 0; i < 100 && !(red && green); ++i) {
    uint32_t p = x->Capture().At(kX + 10, kY + 10);
    red = red || p == 0xFF0000;
    green = green || p == 0x00FF00;
    std::this_thread::sleep_for(7ms);
  }
  EXPECT_TRUE(red && green);
  second->Terminate();
  player.Terminate();
  EXPECT_EQ(player.Wait(10s).exitCode, 0);
  second->Wait(10s);
}

TEST_F(DesktopGame, KeyPressesReachTheScriptWhileTheWindowIsInFront) {
  GameFolder game("keys");
  game.WriteScript("script/gameinit.c", Init(32));
  game.WriteScript("script/gamestart.c",
                   "void main()\n{\n"
                   "\tloop {\n"
                   "\t\tKeyInput();\n"
                   "\t\tif (IsPushKey(44)) gameflag[0] = gameflag[0] + 1;\n"  // Z
                   "\t\tif (IsPushUpKey()) gameflag[1] = gameflag[1] + 1;\n"
                   "\t\tif (IsPressKey(72)) gameflag[2] = 1;\n"  // pad 8
                   "\t\tif (IsPushEscKey()) {\n\t\t\tSaveGameFlag(\"keys.dat\");\n\t\t\treturn;\n\t\t}\n"
                   "\t\thalt;\n\t}\n}\n");
  PlayerProcess player(game, OnDisplay());
  std::string ours = WindowId("desktop-game");
  ASSERT_FALSE(ours.empty());
  RunTool(*x, {"xdotool", "windowfocus", "--sync", ours});
  std::this_thread::sleep_for(200ms);
  for (const char* key : {"z", "z", "Up"}) {
    RunTool(*x, {"xdotool", "keydown", key});
    std::this_thread::sleep_for(80ms);
    RunTool(*x, {"xdotool", "keyup", key});
    std::this_thread::sleep_for(80ms);
  }
  RunTool(*x, {"xdotool", "keydown", "Escape"});
  PlayerRun run = player.Wait(10s);
  RunTool(*x, {"xdotool", "keyup", "Escape"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<int32_t> flags = game.ReadFlags("keys.dat");
  ASSERT_EQ(flags.size(), 1024u) << run.output;
  EXPECT_EQ(flags[0], 2);  // each press pushed once
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[2], 0);  // cursor up is not the pad's 8
}

// What the game sees of its display, saved once, then the picture stays
// up: blue with a red top-left pixel.
constexpr char kObserver[] =
    "void main()\n{\n"
    "\tint n;\n"
    "\tEnableBackupPlane();\n"
    "\tloop {\n"
    "\t\tSetFillColorRGB(0, 0, 255);\n"
    "\t\tClearSecondary();\n"
    "\t\tSetFillColorRGB(255, 0, 0);\n"
    "\t\tClearSecondaryRect(0, 0, 1, 1);\n"
    "\t\tn = n + 1;\n"
    "\t\tif (n == 10) {\n"
    "\t\t\tgameflag[0] = GetBpp();\n"
    "\t\t\tSnapToBackupPlane();\n"
    "\t\t\tgameflag[1] = SaveBackupPlane(\"seen.bmp\");\n"
    "\t\t\tSaveGameFlag(\"seen.dat\");\n"
    "\t\t}\n"
    "\t\thalt;\n\t}\n}\n";

TEST_F(DesktopGame, StartingInFullScreenCoversTheScreenAndTheGameSeesNoDifference) {
  struct Seen {
    std::vector<int32_t> flags;
    std::optional<std::string> snapshot;
    Screenshot shot;
  };
  auto play = [&](const std::vector<std::string>& arguments, bool thenAltEnter) {
    GameFolder game("start-covering");
    game.WriteScript("script/gameinit.c", Init(32));
    game.WriteScript("script/gamestart.c", kObserver);
    RunOptions o = OnDisplay();
    o.arguments = arguments;
    PlayerProcess player(game, o);
    Seen seen;
    for (int i = 0; i < 500 && !game.Exists("seen.dat"); ++i) std::this_thread::sleep_for(20ms);
    // The window's own corner, and far beyond it.
    seen.shot = WaitFor([](const Screenshot& s) { return s.At(kX + 100, kY + 100) == 0x0000FF; });
    seen.flags = game.ReadFlags("seen.dat");
    seen.snapshot = game.Read("seen.bmp");
    if (thenAltEnter) {
      // Back to the window, at its size and place.
      RunTool(*x, {"xdotool", "windowfocus", "--sync", WindowId("desktop-game")});
      RunTool(*x, {"xdotool", "key", "alt+Return"});
      Screenshot back = WaitFor([](const Screenshot& s) { return s.At(799, 599) != 0x0000FF; });
      EXPECT_EQ(back.At(kX, kY), 0xFF0000u);
      EXPECT_EQ(back.At(kX + 319, kY + 239), 0x0000FFu);
      EXPECT_NE(back.At(kX + 320, kY + 240), 0x0000FFu);
    }
    player.Terminate();
    PlayerRun run = player.Wait(10s);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return seen;
  };
  Seen window = play({}, false);
  Seen covering = play({"--fullscreen", "--filter", "smooth"}, true);
  ASSERT_EQ(window.flags.size(), 1024u);
  EXPECT_EQ(window.flags, covering.flags);
  EXPECT_EQ(window.flags[0], 32);
  ASSERT_TRUE(window.snapshot.has_value());
  EXPECT_TRUE(window.snapshot == covering.snapshot) << "the same picture";
  // 320 x 240 fills 800 x 600 by 2.5: blue reaches the screen's far corner.
  EXPECT_EQ(window.shot.At(kX + 100, kY + 100), 0x0000FFu);
  EXPECT_NE(window.shot.At(799, 599), 0x0000FFu);
  EXPECT_EQ(covering.shot.At(799, 599), 0x0000FFu);
  EXPECT_EQ(covering.shot.At(400, 300), 0x0000FFu);
}

}  // namespace
}  // namespace tv::test
