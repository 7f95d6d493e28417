// The player on a real X server (Xvfb): its window, and a second copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/game_folder.h"
#include "tests/support/xvfb.h"

namespace tv::test {
namespace {

using namespace std::chrono_literals;

// A stand-in file dialog that keeps the game waiting in its start until the
// test is done, then answers "cancelled".
void SlowDialog(const GameFolder& game, const char* seconds) {
  game.Write("bin/zenity", std::string("#!/bin/sh\nsleep ") + seconds + "\nexit 1\n");
  std::filesystem::permissions(game.Path() / "bin/zenity", std::filesystem::perms::owner_all);
}

RunOptions OnDisplay(const XvfbServer& x, const GameFolder& game) {
  RunOptions o;
  o.headless = false;
  o.environment = {{"DISPLAY", x.Display()}, {"PATH", (game.Path() / "bin").string() + ":/usr/bin:/bin"},
                   {"SDL_AUDIODRIVER", "dummy"}};
  return o;
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbServer::Available() || FindTool("xdotool").empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    x = std::make_unique<XvfbServer>();
    if (!x->Ok()) GTEST_SKIP() << "Xvfb did not start";
  }
  std::unique_ptr<XvfbServer> x;
};

TEST_F(Desktop, ASecondCopyOfTheSameGameEndsAndAnotherGameRuns) {
  GameFolder game("first"), other("other");
  SlowDialog(game, "3");
  SlowDialog(other, "1");
  PlayerProcess first(game, OnDisplay(*x, game));
  ASSERT_FALSE(WaitForWindow(*x, "TamveroPlatform").empty());

  auto started = std::chrono::steady_clock::now();
  PlayerRun second = RunPlayer(game, OnDisplay(*x, game));
  EXPECT_EQ(second.exitCode, 1) << second.output;
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);  // it did not wait for a dialog
  EXPECT_TRUE(first.Running());

  // Another game's copy is not held back by the first.
  PlayerRun another = RunPlayer(other, OnDisplay(*x, other));
  EXPECT_EQ(another.exitCode, 0) << another.output;

  PlayerRun firstRun = first.Wait(10s);
  EXPECT_EQ(firstRun.exitCode, 0) << "timed out: " << firstRun.timedOut << " " << firstRun.output;
}

}  // namespace
}  // namespace tv::test
