// The demo played as a person would, on a real X server: the mouse chooses
// Start on the title, space reads the story and fires, Esc gives the game up
// and ends the program. What it saved and what it sounded are checked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/game_folder.h"
#include "tests/support/xvfb.h"

namespace tv::test {
namespace {

using namespace std::chrono_literals;

// The demo's game flags: the best score, the last score, games played.
constexpr int kBest = 0, kLast = 1, kGames = 2;

// The loudest sample of the stereo float stream the disk driver wrote.
float Peak(const std::filesystem::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  float peak = 0;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    float v;
    std::memcpy(&v, &bytes[i], 4);
    peak = std::max(peak, std::abs(v));
  }
  return peak;
}

TEST(DemoGame, FromTheTitleThroughTheStoryAndAGameToTheEnd) {
  if (!XvfbServer::Available() || FindTool("xdotool").empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  XvfbServer x(800, 600);
  if (!x.Ok()) GTEST_SKIP() << "Xvfb did not start";
  GameFolder game("demo-play");
  std::filesystem::copy(TV_DEMO_DIR, game.Path(), std::filesystem::copy_options::recursive |
                                                      std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path raw = game.Path() / "sound.raw";
  RunOptions options;
  options.headless = false;
  options.timeout = 30s;
  options.environment = {{"DISPLAY", x.Display()}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw.string()}};
  PlayerProcess demo(game, options);
  const std::string id = WaitForWindow(x, "Star Catch - the Tamvero demo");
  ASSERT_FALSE(id.empty()) << demo.Wait(1s).output;
  RunTool(x, {"xdotool", "windowfocus", "--sync", id});
  auto key = [&](const char* name) {
    RunTool(x, {"xdotool", "key", "--window", id, name});
    std::this_thread::sleep_for(400ms);
  };

  // The title fades in; a click on Start (held as a hand holds it) begins.
  std::this_thread::sleep_for(1500ms);
  RunTool(x, {"xdotool", "mousemove", "--window", id, "270", "312"});
  std::this_thread::sleep_for(200ms);
  RunTool(x, {"xdotool", "mousedown", "1"});
  std::this_thread::sleep_for(150ms);
  RunTool(x, {"xdotool", "mouseup", "1"});
  std::this_thread::sleep_for(600ms);
  // The story's three passages, each on a space, then the game, which Esc
  // gives up for the end screen, where Esc ends the program. Had the click
  // been missed, the first space would start and this Esc would end the
  // story: no game would be counted.
  for (int i = 0; i < 3; ++i) key("space");
  RunTool(x, {"xdotool", "keydown", "--window", id, "Right"});
  std::this_thread::sleep_for(700ms);
  RunTool(x, {"xdotool", "keyup", "--window", id, "Right"});
  key("Escape");
  std::this_thread::sleep_for(800ms);
  key("Escape");

  PlayerRun run = demo.Wait(15s);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(game.Exists("CompileError.txt")) << run.output;
  ASSERT_TRUE(game.Exists("demo.dat")) << run.output;
  std::vector<int32_t> flags = game.ReadFlags("demo.dat");
  EXPECT_EQ(flags[kGames], 1) << "one game was played to its end screen";
  EXPECT_GE(flags[kLast], 0);
  EXPECT_EQ(flags[kBest], flags[kLast]) << "the first game's score is the best";
  EXPECT_GT(Peak(raw), 0.01f) << "music and effects were mixed into the output";
}

}  // namespace
}  // namespace tv::test
