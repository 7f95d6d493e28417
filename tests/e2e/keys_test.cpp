// Real key events (xdotool through a private X server) reach the keyboard
// device as the scan codes scripts test, only while the window has the focus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "frame/sdl_window_system.h"
#include "input/dik_codes.h"
#include "input/input_devices.h"
#include "input/keyboard.h"
#include "input/keyboard_builtins.h"
#include "input/sdl_keyboard.h"
#include "language/script_memory.h"
#include "tests/support/xvfb.h"

namespace tv::test {
namespace {

using namespace std::chrono_literals;

// Sends real key events from xdotool through a private X server to an SDL window and checks what
// the keyboard built-ins answer. Send waits until the event has reached the window's queue, Frame
// takes one snapshot as a game's frame would, and Ask then queries that snapshot. This order is
// the core of each test, because whether a key counts as pushed or as held depends on which
// snapshots lie around the event. The built-ins find the keyboard through the global Input(),
// which SetUp fills and TearDown clears.
class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbServer::Available() || FindTool("xdotool").empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    x = std::make_unique<XvfbServer>();
    if (!x->Ok()) GTEST_SKIP() << "Xvfb did not start";
    // Must come before the window system is made, since SDL picks its driver and display when its
    // video part starts. A leftover SDL_VIDEODRIVER could select a driver without real keys.
    setenv("DISPLAY", x->Display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    windows = std::make_unique<SdlWindowSystem>();
    WindowSpec spec;
    spec.title = "keys-under-test";
    window = windows->CreateWindow(spec);
    ASSERT_NE(window, 0u);
    windows->Show(window, true);
    keyboard = std::make_unique<CKeyInput>(std::make_unique<SdlKeyboard>());
    ASSERT_EQ(keyboard->Initialize(window), 0);
    // Only the keyboard is present; the other device slots stay null.
    Input() = {keyboard.get(), nullptr, nullptr, nullptr};
    args = ScriptMemory::Instance().Allocate(8);
    ASSERT_TRUE(Focus("keys-under-test"));
  }
  // Also runs after a skip or a failure part of the way through SetUp, so each piece is tested
  // before it is released. Input() is cleared before the keyboard goes, so that it never points to
  // a destroyed object.
  void TearDown() override {
    Input() = {};
    if (args) ScriptMemory::Instance().Free(args);
    keyboard.reset();
    if (windows && window) windows->DestroyWindow(window);
  }

  // The window may not be known to the X server at first, so the search is repeated. xdotool
  // prints one id a line and the first is taken. An Update() of 0 is the proof of focus, as the
  // device answers 1 in the background.
  bool Focus(const std::string& title) {
    for (int i = 0; i < 100; ++i) {
      Pump();
      std::string id;
      if (RunTool(*x, {"xdotool", "search", "--name", "^" + title + "$"}, &id) == 0 && !id.empty()) {
        id.erase(id.find('\n'));
        RunTool(*x, {"xdotool", "windowfocus", "--sync", id});
        for (int j = 0; j < 50; ++j) {
          Pump();
          if (keyboard->Update() == 0) return true;
          std::this_thread::sleep_for(10ms);
        }
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  void Pump() {
    // The messages themselves are dropped; fetching them is what keeps SDL's key state up to date.
    WindowMessage m;
    while (windows->PeekMessage(&m)) {
    }
  }
  // Sends the xdotool command and waits until the key event has arrived.
  void Send(std::vector<std::string> command) {
    command.insert(command.begin(), "xdotool");
    ASSERT_EQ(RunTool(*x, command), 0);
    for (int i = 0; i < 200; ++i) {
      WindowMessage m;
      bool key = false;
      while (windows->PeekMessage(&m)) {
        key = key || (m.message >= wm::kKeyFirst && m.message <= wm::kKeyLast);
        toggles += m.message == wm::kTogglePresentation;
        // Alt+Enter arrives as a toggle and not as a key message, so without this line Send would
        // wait for the whole second (200 x 5 ms). If nothing arrives, Send still returns and the
        // test's expectations decide.
        key = key || m.message == wm::kTogglePresentation;
      }
      if (key) return;
      std::this_thread::sleep_for(5ms);
    }
  }
  int32_t Ask(int32_t (*query)(int32_t*), int code) {
    // The built-ins take their arguments from script memory, so the code is stored there and
    // passed by its host address.
    StoreWord(args, code);
    return query(static_cast<int32_t*>(HostPtr(args)));
  }
  void Frame() {
    Pump();
    builtins::KeyInput(nullptr);
  }

  // Members are destroyed in reverse order, so the X server declared first outlives the window
  // system connected to it.
  std::unique_ptr<XvfbServer> x;
  std::unique_ptr<SdlWindowSystem> windows;
  std::unique_ptr<CKeyInput> keyboard;
  WindowHandle window = 0;
  Addr args = 0;
  int toggles = 0;
};

TEST_F(Keys, ATapBetweenTwoSnapshotsIsPushedOnceAndThenUp) {
  // Takes a first snapshot with the key up, so that the tap lies wholly between two snapshots.
  Frame();
  Send({"keydown", "z"});
  Send({"keyup", "z"});
  Frame();
  EXPECT_EQ(Ask(builtins::IsPushKey, dik::kZ), 1) << "however short, the tap counts";
  Frame();
  EXPECT_EQ(Ask(builtins::IsPressKey, dik::kZ), 0);
  EXPECT_EQ(Ask(builtins::IsPushKey, dik::kZ), 0);
}

TEST_F(Keys, TheEnterOfAltEnterMovesThePictureAndReachesNoSnapshot) {
  Send({"keydown", "Alt_L"});
  Send({"keydown", "Return"});
  Frame();
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(Ask(builtins::IsPressKey, dik::kLMenu), 1);
  EXPECT_EQ(Ask(builtins::IsPressKey, dik::kReturn), 0);
  EXPECT_EQ(builtins::IsPushReturnKey(nullptr), 0);
  // Alt goes first while Enter stays down. Enter alone would now look like a plain press, so the
  // device has to hold it back until its own release.
  Send({"keyup", "Alt_L"});
  Frame();
  EXPECT_EQ(Ask(builtins::IsPressKey, dik::kReturn), 0) << "still held back until released";
  Send({"keyup", "Return"});
  // Release and new press fall between the same two snapshots, and the push is still reported.
  Send({"keydown", "Return"});
  Frame();
  EXPECT_EQ(Ask(builtins::IsPushKey, dik::kReturn), 1) << "a plain Enter counts again";
  Send({"keyup", "Return"});
}

TEST_F(Keys, AHeldKeyIsPushedAtTheFirstSnapshotAndPressedAfter) {
  Send({"keydown", "z"});
  Frame();
  EXPECT_EQ(Ask(builtins::IsPushKey, dik::kZ), 1);
  Frame();
  EXPECT_EQ(Ask(builtins::IsPushKey, dik::kZ), 0);
  EXPECT_EQ(Ask(builtins::IsPressKey, dik::kZ), 1);
  Send({"keyup", "z"});
  Frame();
  EXPECT_EQ(Ask(builtins::IsPressKey, dik::kZ), 0);
}

TEST_F(Keys, CursorKeysAndTheNumericPadAreDistinctCodes) {
  struct Case {
    const char* key;
    int code;
    // The query that covers a main key and its twin on the pad; it takes no argument and is
    // therefore called with null.
    int32_t (*combined)(int32_t*);
  };
  const Case cases[] = {
      {"Up", dik::kUp, builtins::IsPushUpKey},       {"KP_Up", dik::kNumpad8, builtins::IsPushUpKey},
      {"Left", dik::kLeft, builtins::IsPushLeftKey}, {"KP_Left", dik::kNumpad4, builtins::IsPushLeftKey},
      {"Return", dik::kReturn, builtins::IsPushReturnKey}, {"KP_Enter", dik::kNumpadEnter, builtins::IsPushReturnKey},
      {"space", dik::kSpace, builtins::IsPushSpaceKey},   {"Escape", dik::kEscape, builtins::IsPushEscKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Send({"keydown", c.key});
    Frame();
    EXPECT_EQ(Ask(builtins::IsPushKey, c.code), 1);
    // Asked of the same snapshot as the line before, so a query does not use up the push.
    EXPECT_EQ(c.combined(nullptr), 1);
    Send({"keyup", c.key});
    Frame();
    EXPECT_EQ(Ask(builtins::IsPressKey, c.code), 0);
  }
  // Cursor up is not the pad's 8.
  Send({"keydown", "Up"});
  Frame();
  EXPECT_EQ(Ask(builtins::IsPressKey, dik::kNumpad8), 0);
  Send({"keyup", "Up"});
}

// SDL forgets keys held across a focus change, so a key counts again at its
// next press after the return.
TEST_F(Keys, InTheBackgroundNothingIsPressedAndKeysCountAgainOnReturn) {
  Send({"keydown", "Shift_L"});
  Frame();
  // The second snapshot turns the push into a held key, which is the state to be lost when the
  // focus goes.
  Frame();
  EXPECT_EQ(Ask(builtins::IsPushKey, dik::kLShift), 0);
  // Another window takes the focus while the key stays down.
  WindowSpec other;
  other.title = "other-window";
  WindowHandle second = windows->CreateWindow(other);
  windows->Show(second, true);
  std::string id;
  // Creating the window does not mean that the X server lists it at once, so the search is
  // repeated for up to 100 rounds.
  for (int i = 0; i < 100 && id.empty(); ++i) {
    Pump();
    RunTool(*x, {"xdotool", "search", "--name", "^other-window$"}, &id);
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_FALSE(id.empty());
  id.erase(id.find('\n'));
  RunTool(*x, {"xdotool", "windowfocus", "--sync", id});
  // The loss of focus also arrives as an event, so messages are pumped until Update() stops
  // answering 0.
  for (int i = 0; i < 50 && keyboard->Update() == 0; ++i) {
    Pump();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(keyboard->Update(), 1);
  // Shift has not been released, yet in the background it must read as up.
  EXPECT_EQ(Ask(builtins::IsPressKey, dik::kLShift), 0);
  windows->DestroyWindow(second);
  ASSERT_TRUE(Focus("keys-under-test"));
  Send({"keyup", "Shift_L"});
  Send({"keydown", "b"});
  Frame();
  // A fresh press after the return counts as a push again, so the time in the background leaves
  // the keyboard usable.
  EXPECT_EQ(Ask(builtins::IsPushKey, dik::kB), 1);
  Send({"keyup", "b"});
}

}  // namespace
}  // namespace tv::test
