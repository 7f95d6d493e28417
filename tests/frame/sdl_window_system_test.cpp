// The SDL window system under SDL's dummy video driver.
#include "frame/sdl_window_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace tv {
namespace {

// Gives each test a window system without a real screen. Its procedure notes every message it gets
// and answers 7, so a 7 from DispatchMessage shows that the procedure was reached.
class SdlWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when its video part starts, so it has to be set before the window
    // system is made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    windows = std::make_unique<SdlWindowSystem>();
    // A skip in SetUp also keeps the test body from running, so the tests need not check for video
    // again.
    if (!windows->VideoReady()) GTEST_SKIP() << "SDL video did not start";
    windows->SetProcedure([this](const WindowMessage& m) {
      seen.push_back(m.message);
      return int32_t(7);
    });
  }
  std::unique_ptr<SdlWindowSystem> windows;
  std::vector<uint32_t> seen;
};

TEST_F(SdlWindows, TheDummyDriverIsNoDisplayAndItsBoxesAnswerAtOnce) {
  EXPECT_FALSE(windows->HasDisplay());
  EXPECT_EQ(windows->MessageBox(0, "c", "t", MessageBoxKind::YesNo), 1);
  EXPECT_EQ(windows->MessageBox(0, "c", "t", MessageBoxKind::Information), 1);
}

TEST_F(SdlWindows, PostedMessagesArriveInOrderFromAnyThreadAndReachTheProcedure) {
  WindowSpec spec;
  spec.title = "t";
  WindowHandle w = windows->CreateWindow(spec);
  ASSERT_NE(w, 0u);
  windows->PostMessage({w, wm::kClose, 0, 0});
  // The join comes before the first PeekMessage, so both messages are queued by then and their
  // order is certain. The -5 shows that lParam keeps its sign.
  std::thread([&] { windows->PostMessage({0, wm::kShowRequest, 3, -5}); }).join();
  WindowMessage m;
  std::vector<WindowMessage> got;
  while (windows->PeekMessage(&m)) got.push_back(m);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, wm::kClose);
  EXPECT_EQ(got[0].window, w);
  EXPECT_EQ(got[1].message, wm::kShowRequest);
  EXPECT_EQ(got[1].wParam, 3u);
  EXPECT_EQ(got[1].lParam, -5);
  EXPECT_EQ(windows->DispatchMessage(got[0]), 7);
  // The answer is 0 and not 7, and seen holds no kPaint below: a message for an unknown window
  // never gets to the procedure.
  EXPECT_EQ(windows->DispatchMessage({w + 100, wm::kPaint, 0, 0}), 0);  // no such window

  EXPECT_TRUE(windows->SetTitle(w, "new"));
  windows->DestroyWindow(w);
  // kDestroy is there without another peek or dispatch, so DestroyWindow calls the procedure
  // directly. Posting and peeking kClose added nothing; only its dispatch did.
  EXPECT_EQ(seen, (std::vector<uint32_t>{wm::kClose, wm::kDestroy}));
  EXPECT_FALSE(windows->SetTitle(w, "gone"));
}

TEST_F(SdlWindows, MouseEventsBecomeTheWindowsMouseMessages) {
  WindowSpec spec;
  spec.title = "t";
  WindowHandle w = windows->CreateWindow(spec);
  ASSERT_NE(w, 0u);
  auto push = [&](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e;
  // The event is a union, so fields left from one event type would show up as values of the next.
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = w;
  e.motion.x = 5;
  e.motion.y = 6;
  e.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
  push(e);
  // SDL counts the clicks of a series: even counts are double-clicks.
  for (Uint8 clicks : {1, 2, 3, 4}) {
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = w;
    // Odd counts press the left button and even ones the right, so 1, 2, 3, 4 should give left
    // down, right double-click, left down, right double-click.
    e.button.button = clicks % 2 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    e.button.clicks = clicks;
    push(e);
  }
  // The event still holds the last press, so changing the type alone makes it the release of the
  // right button.
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  std::vector<WindowMessage> got;
  WindowMessage m;
  while (windows->PeekMessage(&m)) got.push_back(m);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].message, wm::kMouseMove);
  EXPECT_EQ(got[0].wParam, wm::kLButtonHeld | wm::kRButtonHeld);
  EXPECT_EQ(PointX(got[0].lParam), 5);
  EXPECT_EQ(PointY(got[0].lParam), 6);
  EXPECT_EQ(got[1].message, wm::kLButtonDown);
  EXPECT_EQ(got[2].message, wm::kRButtonDblClk);
  EXPECT_EQ(got[3].message, wm::kLButtonDown);
  EXPECT_EQ(got[4].message, wm::kRButtonDblClk);
  EXPECT_EQ(got[5].message, wm::kRButtonUp);
  windows->DestroyWindow(w);
}

TEST_F(SdlWindows, PointsPackAsTheHooksReadThem) {
  // Both coordinates share one 32-bit value: the negative x must come back with its sign and must
  // not disturb y.
  int32_t p = PackPoint(-3, 700);
  EXPECT_EQ(PointX(p), -3);
  EXPECT_EQ(PointY(p), 700);
}

}  // namespace
}  // namespace tv
