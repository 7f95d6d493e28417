/*
 * Runs StartGame inside a real frame with a fake runtime, dialog and window system. StartGame
 * applies the default settings and runs the initialisation script before there is a window; the
 * engine and the start script come later, with the file dialog as the way out when that script is
 * missing. The tests steer this path through the results the fakes return and follow it in the
 * shared log. A result of 0 means a good load, a positive one compile errors, and -1 that there
 * was no script.
 */
#include "frame/game_start.h"

#include <gtest/gtest.h>

#include "files/shift_jis.h"
#include "tests/frame/frame_recorder.h"
#include "tests/support/fake_window_system.h"

namespace tv {
namespace {

using test::FakeWindowSystem;
using test::Log;

// A runtime whose script results the test sets.
class FakeRuntime : public GameRuntime {
 public:
  explicit FakeRuntime(Log& log) : log_(log) {}
  // The default of -1 lets the start go on, so a game without an initialisation script is the
  // normal case here.
  int initResult = -1;
  std::map<std::string, int> loads;  // name → load result; missing: -1
  int framesBeforeEnd = 2;
  int engines = 0;

  int RunInitialisationScript() override {
    log_.Add("gameinit");
    return initResult;
  }
  void CreateEngine() override {
    ++engines;
    log_.Add("engine");
  }
  int LoadScript(std::string_view name) override {
    log_.Add("load " + std::string(name));
    auto it = loads.find(std::string(name));
    return it == loads.end() ? -1 : it->second;
  }
  // Gives 1 while the game goes on and 0 when it ends. Starting from 2, the first call returns 1
  // and the second 0, so "run" is logged twice.
  int RunScript() override {
    log_.Add("run");
    return --framesBeforeEnd > 0 ? 1 : 0;
  }
  void DestroyEngine() override {
    // Logs just when there is an engine, so a repeated call adds no line and a count of 1 means
    // that a created engine was destroyed.
    if (engines > 0) log_.Add("destroy engine");
    engines = 0;
  }

 private:
  Log& log_;
};

DialogResult g_dialogAnswer;
int g_dialogCalls = 0;
// Checks the request at each call, so any test that reaches the dialog also covers its extension
// and name limit.
DialogResult FakeDialog(const OpenFileRequest& r) {
  ++g_dialogCalls;
  EXPECT_EQ(r.defaultExtension, "c");
  EXPECT_EQ(r.nameLimit, 256u);
  return g_dialogAnswer;
}

class GameStartTest : public ::testing::Test {
 protected:
  // Some tests call this again to get a new frame. It does not clear the log, the boxes or the
  // runtime.
  void SetUp() override {
    display.initResult = 0;
    parts.display = &display;
    frame = std::make_unique<CGameFrame>(windows, parts);
    display.options = &frame->WindowOptions();
    g_dialogCalls = 0;
    g_dialogAnswer = {};
  }
  int Run() {
    return frame->Run("Z:\\start-test\\" + std::to_string(::getpid()), [&](CGameFrame& f) {
      StartGame(f, runtime, FakeDialog);
      // Set after StartGame so that this value is the one that holds, whatever StartGame chose.
      f.SetMultiInstance(true);
    });
  }

  Log log;
  FakeWindowSystem windows;
  test::RecordingDisplay display{log, windows};
  FrameParts parts;
  std::unique_ptr<CGameFrame> frame;
  FakeRuntime runtime{log};
};

TEST_F(GameStartTest, SettingsBeforeTheInitialisationScriptAndAGameThatEndsByItself) {
  runtime.loads["script/gamestart.c"] = 0;
  EXPECT_EQ(Run(), 0);
  // The default display mode must come first, so that the initialisation script can still replace
  // it.
  EXPECT_EQ(log.lines.front(), "set display 1 640 480 8");
  EXPECT_EQ(log.lines[1], "gameinit");
  EXPECT_EQ(frame->Caption(), Sjis("TamveroPlatform"));
  EXPECT_EQ(frame->WindowOptions().style, window_style::kGameWindow);
  EXPECT_EQ(log.Count("run"), 2);
  EXPECT_EQ(log.Count("destroy engine"), 1);
  EXPECT_TRUE(windows.boxes.empty());  // no close question
}

TEST_F(GameStartTest, CompileErrorsInTheInitialisationScriptEndBeforeTheWindow) {
  // A positive result stops the start: Run gives 1, no window is created and no close question is
  // installed.
  runtime.initResult = 2;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(log.Count("create window"), 0);
  EXPECT_EQ(frame->GetCloseConfirm(), nullptr);
}

// Here the window is already open, so Run gives 0 and the engine has to be destroyed. The dialog
// stays closed because the script exists and merely failed to compile.
TEST_F(GameStartTest, CompileErrorsInTheStartScriptEndTheGameWithoutAQuestion) {
  runtime.loads["script/gamestart.c"] = 3;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log.Count("run"), 0);
  EXPECT_EQ(log.Count("destroy engine"), 1);
  EXPECT_TRUE(windows.boxes.empty());
  EXPECT_EQ(g_dialogCalls, 0);
}

TEST_F(GameStartTest, AMissingStartScriptOpensTheDialogAndRunsThePick) {
  // The host path comes second and the system path third. Loads knows just the system path, so the
  // game runs only if that one is passed on.
  g_dialogAnswer = {DialogOutcome::Chosen, "/g/x.c", "Z:\\g\\x.c"};
  runtime.loads["Z:\\g\\x.c"] = 0;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(g_dialogCalls, 1);
  EXPECT_EQ(log.Count("run"), 2);
}

TEST_F(GameStartTest, ACancelledOrUnavailableDialogEndsTheGame) {
  for (DialogOutcome outcome : {DialogOutcome::Cancelled, DialogOutcome::Unavailable}) {
    // A fresh frame for each outcome. The log and the boxes survive SetUp and are cleared by hand.
    SetUp();
    log.lines.clear();
    windows.boxes.clear();
    g_dialogAnswer.outcome = outcome;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(log.Count("run"), 0);
    // Only a missing helper is worth a box: a cancel is the user's answer.
    EXPECT_EQ(windows.boxes.size(), outcome == DialogOutcome::Unavailable ? 1u : 0u);
  }
}

TEST_F(GameStartTest, WithoutADisplayAMissingStartScriptIsReportedNotAsked) {
  // A dialog could not be seen here, so the frame reports the missing script in a box and ends.
  windows.display = false;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(g_dialogCalls, 0);
  ASSERT_EQ(windows.boxes.size(), 1u);
  EXPECT_EQ(windows.boxes[0].caption, Sjis("スクリプト読み込みエラー"));
}

TEST_F(GameStartTest, ClosingByTheUserAsksFirst) {
  runtime.loads["script/gamestart.c"] = 0;
  // Far more steps than the test needs, so the close message is what ends the game.
  runtime.framesBeforeEnd = 1000;
  windows.yesNoAnswer = 1;
  static FakeWindowSystem* fake;
  fake = &windows;
  // The frame receives its parts when it is constructed, so this has to be set before SetUp builds
  // a new one.
  parts.waitFrame = [&] {
    // The wait hook serves as a clock: after the third script step it plays the user closing the
    // window.
    if (log.Count("run") == 3) fake->Queue({frame->Window(), wm::kClose, 0, 0});
  };
  SetUp();
  EXPECT_EQ(Run(), 0);
  // One box in total: the question is asked once and not repeated while the game shuts down.
  ASSERT_EQ(windows.boxes.size(), 1u);
  EXPECT_EQ(windows.boxes[0].caption, Sjis("確認"));
  EXPECT_EQ(windows.boxes[0].text, Sjis("本当に終了するのですか？"));
  EXPECT_EQ(windows.boxes[0].kind, MessageBoxKind::YesNo);
  EXPECT_EQ(log.Count("destroy engine"), 1);
}

}  // namespace
}  // namespace tv
