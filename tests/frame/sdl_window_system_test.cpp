// The SDL window system under SDL's dummy video driver.
#include "frame/sdl_window_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace tv {
namespace {

class SdlWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    windows = std::make_unique<SdlWindowSystem>();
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
  EXPECT_EQ(windows->DispatchMessage({w + 100, wm::kPaint, 0, 0}), 0);  // no such window

  EXPECT_TRUE(windows->SetTitle(w, "new"));
  windows->DestroyWindow(w);
  EXPECT_EQ(seen, (std::vector<uint32_t>{wm::kClose, wm::kDestroy}));
  EXPECT_FALSE(windows->SetTitle(w, "gone"));
}

TEST_F(SdlWindows, PointsPackAsTheHooksReadThem) {
  int32_t p = PackPoint(-3, 700);
  EXPECT_EQ(PointX(p), -3);
  EXPECT_EQ(PointY(p), 700);
}

}  // namespace
}  // namespace tv
