/*
 * Runs the complete frame loop, from start-up to shutdown, against a fake window system and
 * devices that log their calls. SetUp fills in the parts, Make builds the display and the frame
 * from them, and RunWith installs a scenario and runs until the game ends. The scenario is called
 * with phase 1 at its start, 0 for each step and 2 at its end; from inside those calls the tests
 * queue window messages or end the game. Afterwards they compare the shared log, the recorded
 * boxes and the state of the frame.
 */
#include "frame/game_frame.h"

#include <gtest/gtest.h>

#include <memory>

#include "files/shift_jis.h"
#include "base/error_log.h"
#include "tests/frame/frame_recorder.h"
#include "tests/support/fake_window_system.h"

namespace tv {
namespace {

using test::FakeWindowSystem;
using test::Log;

// Scenarios are plain functions, so what they see lives here.
struct ScenarioState {
  Log* log = nullptr;
  CGameFrame* frame = nullptr;
  int frames = 0;
  int endAfter = 3;  // EndScenario at this step; 0 never
};
// SetUp resets it, so a test changes endAfter after that and before RunWith. The frame pointer is
// filled in by Make.
ScenarioState g;

// Steps count from 1 because the increment comes before the comparison, which is why an endAfter
// of 0 is never reached. With 3, the third step asks for the end.
void CountingScenario(int32_t phase) {
  g.log->Add("scenario " + std::to_string(phase));
  if (phase == 0 && ++g.frames == g.endAfter) g.frame->EndScenario();
}

// Ends at its first step, so it leaves exactly one "second 0" behind.
void SecondScenario(int32_t phase) { g.log->Add("second " + std::to_string(phase)); if (phase == 0) g.frame->EndScenario(); }

// Replaces itself while its own start call is still running.
void InstallingScenario(int32_t phase) {
  g.log->Add("first " + std::to_string(phase));
  if (phase == 1) g.frame->SetScenario(SecondScenario);
}

// A nonzero answer keeps the window open.
int RefuseClose() { return 1; }

class FrameTest : public ::testing::Test {
 public:
  void SetUp() override {
    windows = std::make_unique<FakeWindowSystem>();
    // These parts reach the frame when Make constructs it, so a test that swaps one has to do so
    // between SetUp and Make.
    parts.keyboard = &keyboard;
    parts.sound = &sound;
    parts.cd = &cd;
    parts.joystickA = &joyA;
    parts.joystickB = &joyB;
    parts.midiInput = &midi;
    // Logs and returns at once, so the loop runs without real frame delays.
    parts.waitFrame = [this] { log.Add("wait"); };
    parts.pause.pauseWaves = [this] { log.Add("pause waves"); };
    parts.pause.replayWaves = [this] { log.Add("replay waves"); };
    parts.pause.stopMidi = [this] { log.Add("stop midi"); };
    parts.pause.replayMidi = [this] { log.Add("replay midi"); };
    parts.pause.pauseCd = [this] { log.Add("pause cd"); };
    parts.pause.replayCd = [this] { log.Add("replay cd"); };
    parts.pause.pauseTimers = [this] { log.Add("pause timers"); };
    parts.pause.restartTimers = [this] { log.Add("restart timers"); };
    // The log is not cleared here, which matters to a test that calls SetUp again.
    g = {&log, nullptr, 0, 3};
  }

  // Builds the frame; the display creates the window from the frame's options.
  CGameFrame& Make() {
    // Display and frame need each other: the frame is constructed with a pointer to the display,
    // and the display creates the window from options that live in the frame. So the display comes
    // first and gets its options pointer once the frame exists, still before Run.
    display = std::make_unique<test::RecordingDisplay>(log, *windows);
    display->initResult = displayInitResult;
    parts.display = display.get();
    frame = std::make_unique<CGameFrame>(*windows, parts);
    display->options = &frame->WindowOptions();
    g.frame = frame.get();
    return *frame;
  }

  // The process id in the path keeps parallel test processes apart. The extra step comes last in
  // the initialisation callback, so it can override what is set before it.
  int RunWith(CGameFrame::Scenario scenario, std::function<void(CGameFrame&)> extra = {}) {
    return frame->Run("Z:\\test\\player-" + std::to_string(::getpid()), [&](CGameFrame& f) {
      f.SetMultiInstance(true);
      f.SetScenario(scenario);
      if (extra) extra(f);
    });
  }

  // Members are destroyed in reverse order: the frame goes first, then the display, the devices
  // and the windows they use, and the log last.
  Log log;
  std::unique_ptr<FakeWindowSystem> windows;
  test::RecordingDevice keyboard{log, "keyboard"}, sound{log, "sound"}, cd{log, "cd"}, joyA{log, "joystick A"},
      joyB{log, "joystick B"}, midi{log, "midi input"};
  // Shares its name with the working keyboard, so the log looks alike, but its result 7 reports a
  // failure.
  test::RecordingDevice brokenKeyboard{log, "keyboard", 7};
  int displayInitResult = 0;
  FrameParts parts;
  std::unique_ptr<test::RecordingDisplay> display;
  std::unique_ptr<CGameFrame> frame;
};

TEST_F(FrameTest, StartsDevicesInOrderRunsFramesAndClosesWithoutAQuestion) {
  Make();
  // Installed before the run and removed in the initialisation callback. Were it still in place
  // and asked, the close would be refused.
  frame->SetCloseConfirm(RefuseClose);
  int r = RunWith(CountingScenario, [](CGameFrame& f) { f.SetCloseConfirm(nullptr); });
  EXPECT_EQ(r, 0);
  std::vector<std::string> devices = log.With("init");
  EXPECT_EQ(devices, (std::vector<std::string>{"init display", "init keyboard", "init cd", "init sound", "init joystick A",
                                               "init joystick B", "init midi input"}));
  // Exactly the reverse of the start order, so the display, which started first, goes last.
  EXPECT_EQ(log.With("term"), (std::vector<std::string>{"term midi input", "term joystick B", "term joystick A", "term sound",
                                                        "term cd", "term keyboard", "term display"}));
  // Two full frames, each waited for and drawn; the third step ended the game.
  EXPECT_EQ(log.Count("scenario 1"), 1);
  EXPECT_EQ(log.Count("scenario 0"), 3);
  EXPECT_EQ(log.Count("draw"), 2);
  EXPECT_EQ(log.Count("wait"), 2);
  EXPECT_GE(log.Count("scenario 2"), 1);
  EXPECT_TRUE(windows->boxes.empty());
  EXPECT_TRUE(windows->windows.empty());
  // A hook left behind would outlast this frame and affect later ones.
  EXPECT_EQ(WindowHookCount(), 0);
}

TEST_F(FrameTest, TheWindowTakesCaptionStyleAndPositionAndTheCaptionCanChange) {
  Make();
  g.endAfter = 2;
  // A scenario is a plain function pointer and its lambda cannot capture, so what it shares with
  // the test has to be static.
  static FakeWindowSystem* fake;
  fake = windows.get();
  static std::string seenTitle;
  static int seenResult;
  RunWith(+[](int32_t phase) {
    if (phase == 1) {
      // Done in the start call because the window exists then, and its entry in the fake is gone
      // after the run.
      seenResult = g.frame->SetCaption("Renamed");
      seenTitle = fake->windows[g.frame->Window()].title;
      auto& spec = fake->windows[g.frame->Window()];
      EXPECT_EQ(spec.x, 40);
      EXPECT_EQ(spec.y, 30);
      EXPECT_EQ(spec.width, 640);
      EXPECT_EQ(spec.height, 480);
      EXPECT_EQ(spec.style & window_style::kMaximizeBox, 0u);
    }
    CountingScenario(phase);
  }, [](CGameFrame& f) {
    f.WindowOptions().style = window_style::kGameWindow;
    f.SetWindowPosition(40, 30);
  });
  EXPECT_EQ(seenResult, 0);
  EXPECT_EQ(seenTitle, "Renamed");
}

// The request comes from the initialisation callback, so Run gives 1 without touching the window
// system or a device.
TEST_F(FrameTest, QuittingDuringInitialisationEndsBeforeAnyWindow) {
  Make();
  int r = RunWith(CountingScenario, [](CGameFrame& f) { f.RequestQuit(); });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(windows->calls.empty());
  EXPECT_TRUE(log.With("init").empty());
}

TEST_F(FrameTest, StartUpFailuresShowTheirBoxesAndEnd) {
  struct Case {
    const char* name;
    // Takes the fixture as an argument so that one table can break the window system, the display
    // result or a part.
    std::function<void(FrameTest&)> breakIt;
    std::vector<std::string> captions;
  };
  std::vector<Case> cases = {
      {"window", [](FrameTest& t) { t.windows->failCreate = true; }, {"CreateWindowに失敗"}},
      {"display", [](FrameTest& t) { t.displayInitResult = 1; }, {"DirectDrawの初期化エラー", "問題発生"}},
      {"keyboard", [](FrameTest& t) { t.parts.keyboard = &t.brokenKeyboard; }, {"DirectInputの初期化エラー", "問題発生"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs fresh windows and undamaged parts, so SetUp runs again by hand. It leaves
    // the log and displayInitResult alone, hence the two lines after it. The break has to come
    // before Make, which copies the display result and hands over the parts.
    SetUp();
    log.lines.clear();
    displayInitResult = 0;
    c.breakIt(*this);
    Make();
    // The first box after a device failure shows the last logged error, so a known text is put
    // there. A failed window logs its own message instead, which LastError shows further down.
    ErrorLog("the last failure");
    EXPECT_EQ(RunWith(CountingScenario), 1);
    ASSERT_EQ(windows->boxes.size(), c.captions.size());
    for (size_t i = 0; i < c.captions.size(); ++i) EXPECT_EQ(windows->boxes[i].caption, Sjis(c.captions[i]));
    if (c.captions.size() == 2) {
      EXPECT_EQ(windows->boxes[0].text, "the last failure");
      EXPECT_EQ(windows->boxes[1].text, Sjis("DirectX3以降が正常にセットアップされていないのでは？"));
    } else {
      EXPECT_EQ(windows->boxes[0].text, Sjis("再起動すればなおるかも？"));
      EXPECT_EQ(LastError(), Sjis("CGameFrame::CreateWindowに失敗"));
    }
    EXPECT_EQ(log.Count("scenario 1"), 0);
  }
}

TEST_F(FrameTest, RefusedCloseKeepsTheGameRunning) {
  Make();
  // No step ends this game, so the run can end only through the close messages.
  g.endAfter = 0;
  static int asked;
  // Statics outlive a test, so the count is set back for a repeated run.
  asked = 0;
  // Each drawn frame: the user clicks close; the first answer is No.
  static FakeWindowSystem* fake;
  fake = windows.get();
  RunWith(+[](int32_t phase) {
    CountingScenario(phase);
    // The close queued in step 2 is refused and the one in step 4 accepted, which accounts for two
    // questions and four steps.
    if (phase == 0 && g.frames == 2) fake->Queue({g.frame->Window(), wm::kClose, 0, 0});
    if (phase == 0 && g.frames == 4) fake->Queue({g.frame->Window(), wm::kClose, 0, 0});
  }, [](CGameFrame& f) {
    f.SetCloseConfirm(+[]() { return ++asked == 1 ? 1 : 0; });
  });
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(g.frames, 4);  // it went on after the refused close
  EXPECT_EQ(log.Count("term display"), 1);
}

TEST_F(FrameTest, DeactivationPausesEverythingAndActivationResumesInOrder) {
  Make();
  g.endAfter = 0;
  static FakeWindowSystem* fake;
  fake = windows.get();
  RunWith(+[](int32_t phase) {
    CountingScenario(phase);
    // The third value 0 means that the application lost the focus; 1 means that it got it back.
    if (phase == 0 && g.frames == 1) fake->Queue({g.frame->Window(), wm::kActivateApp, 0, 0});
  });
  // The loop blocked once paused; the fake's idle hook was not set, so the
  // run ended there. Check what happened on the way.
  EXPECT_EQ(g.frames, 1);
  std::vector<std::string> expected = {"pause waves", "stop midi", "pause cd", "pause timers", "paused banner"};
  std::vector<std::string> seen;
  // Searching for "pause" also finds "paused banner". The midi line lacks that word and is matched
  // by itself.
  for (const auto& l : log.lines)
    if (l.find("pause") != std::string::npos || l == "stop midi") seen.push_back(l);
  EXPECT_EQ(seen, expected);
  // The run ended while paused, and the frame still says so.
  EXPECT_TRUE(frame->Paused());
}

TEST_F(FrameTest, NoFramesRunWhilePausedAndTheGameGoesOnAfterActivation) {
  Make();
  g.endAfter = 4;
  static FakeWindowSystem* fake;
  fake = windows.get();
  // Called when the loop waits and nothing is queued. Sending the activation from here proves that
  // the loop really blocked, and the single idle call shows that it did not spin.
  windows->onIdle = [](FakeWindowSystem& w) {
    g.log->Add("idle");
    w.Queue({g.frame->Window(), wm::kActivateApp, 1, 0});
  };
  RunWith(+[](int32_t phase) {
    CountingScenario(phase);
    // Pauses after step 2, so steps 3 and 4 can come only after the activation.
    if (phase == 0 && g.frames == 2) fake->Queue({g.frame->Window(), wm::kActivateApp, 0, 0});
  });
  EXPECT_EQ(g.frames, 4);
  EXPECT_EQ(windows->idleCalls, 1);
  std::vector<std::string> after;
  // Lines before the idle mark belong to start-up or the pause itself and are left out.
  bool seenIdle = false;
  for (const auto& l : log.lines) {
    if (l == "idle") seenIdle = true;
    else if (seenIdle && (l.find("replay") == 0 || l.find("restart") == 0)) after.push_back(l);
  }
  // Resuming has an order of its own and is not the pause order reversed: the CD comes first and
  // the timers last.
  EXPECT_EQ(after, (std::vector<std::string>{"replay cd", "replay waves", "replay midi", "restart timers"}));
  EXPECT_FALSE(frame->Paused());
}

TEST_F(FrameTest, WithPausingOffTheGameKeepsRunningInTheBackground) {
  Make();
  g.endAfter = 3;
  static FakeWindowSystem* fake;
  fake = windows.get();
  RunWith(+[](int32_t phase) {
    CountingScenario(phase);
    // The same message as in the pausing tests, so the different outcome comes from the setting
    // alone.
    if (phase == 0 && g.frames == 1) fake->Queue({g.frame->Window(), wm::kActivateApp, 0, 0});
  }, [](CGameFrame& f) { f.SetPauseEnabled(false); });
  EXPECT_EQ(g.frames, 3);
  EXPECT_EQ(log.Count("paused banner"), 0);
  EXPECT_EQ(log.Count("pause waves"), 0);
}

TEST_F(FrameTest, KeyMessagesAreTakenAndMaximisingGoesFullScreen) {
  Make();
  g.endAfter = 0;
  static FakeWindowSystem* fake;
  fake = windows.get();
  static std::vector<int32_t> results;
  results.clear();
  RunWith(+[](int32_t phase) {
    CountingScenario(phase);
    if (phase != 1) return;
    WindowHandle w = g.frame->Window();
    // Calling the window procedure directly gives access to its return value, which a queued
    // message would not. A result of 1 means that the message was taken and needs no default
    // handling.
    for (uint32_t m : {wm::kKeyDown, wm::kKeyUp, wm::kSysKeyDown, wm::kKeyLast}) results.push_back(fake->procedure({w, m, 0, 0}));
    results.push_back(fake->procedure({w, wm::kPaint, 0, 0}));
    // Goes to full screen through SetDisplay with zeros, which keeps the size. The recorder then
    // reports full screen, so the second message below adds no further call.
    results.push_back(fake->procedure({w, wm::kSize, wm::kSizeMaximized, 0}));
    // Already full screen: a window manager's maximised report changes nothing.
    results.push_back(fake->procedure({w, wm::kSize, wm::kSizeMaximized, 0}));
    // Ends the run from the start call, because endAfter is 0 here.
    g.frame->EndScenario();
  });
  // Four key messages are taken; the paint and the two size messages are not.
  EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(log.Count("set display 0 0 0 0"), 1);
}

TEST_F(FrameTest, AScenarioInstalledDuringItsStartCallStartsInTheSamePass) {
  Make();
  RunWith(InstallingScenario);
  std::vector<std::string> order;
  for (const auto& l : log.lines)
    if (l.rfind("first", 0) == 0 || l.rfind("second", 0) == 0 || l == "draw") order.push_back(l);
  ASSERT_GE(order.size(), 4u);
  // The first scenario gets its end call before the second one starts, and the second reaches its
  // first step with no drawing in between.
  EXPECT_EQ((std::vector<std::string>(order.begin(), order.begin() + 4)),
            (std::vector<std::string>{"first 1", "first 2", "second 1", "second 0"}));
  // The second scenario ends the game in its only step, and a step that ends the game is not
  // drawn.
  EXPECT_EQ(log.Count("draw"), 0);
}

TEST_F(FrameTest, AShowRequestFromAnotherCopyRaisesTheWindow) {
  Make();
  g.endAfter = 2;
  static FakeWindowSystem* fake;
  fake = windows.get();
  RunWith(+[](int32_t phase) {
    // Addressed to handle 0 and so to no particular window, as the sender is another copy. It is
    // posted in the start call to leave the loop time to fetch it before step 2 ends the game.
    if (phase == 1) fake->PostMessage({0, wm::kShowRequest, 0, 0});
    CountingScenario(phase);
  });
  EXPECT_NE(std::find(windows->calls.begin(), windows->calls.end(), "raise"), windows->calls.end());
}

TEST_F(FrameTest, BoxesShowTheScreenAndTheCursorFirst) {
  Make();
  g.endAfter = 1;
  static bool answer;
  // Answers No, which YesNoBox has to return as false.
  windows->yesNoAnswer = 0;
  RunWith(+[](int32_t phase) {
    if (phase == 1) answer = g.frame->YesNoBox("c", "t");
    CountingScenario(phase);
  });
  EXPECT_FALSE(answer);
  auto gdi = std::find(log.lines.begin(), log.lines.end(), "gdi surface");
  ASSERT_NE(gdi, log.lines.end());
  // The next line in the log must be the cursor, so nothing else comes between the two.
  EXPECT_EQ(*(gdi + 1), "cursor on");
}

}  // namespace
}  // namespace tv
