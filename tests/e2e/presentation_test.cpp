// Finished screens shown in a real X server: the window shows the picture
// 1:1 at its client area, a larger window and full screen scale it with the
// aspect kept, and Alt+Enter moves it between the two.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <SDL.h>

#include "frame/sdl_display_device.h"
#include "frame/sdl_window_system.h"
#include "tests/support/xvfb.h"

namespace tv::test {
namespace {

using namespace std::chrono_literals;

// A 640 x 480 screen of the given depth: four quadrants of known colours,
// and a 2 x 2 white block at (100, 50).
struct TestScreen {
  explicit TestScreen(int depth) {
    image.format = PixelFormat::ForDepth(depth);
    image.width = 640;
    image.height = 480;
    image.pitch = 640 * image.format.BytesPerPixel();
    bytes.assign(size_t(image.pitch) * 480, 0);
    palette.assign(256, 0);
    palette[1] = 0xFF0000;
    palette[2] = 0x00FF00;
    palette[3] = 0x0000FF;
    palette[4] = 0xFFFF00;
    palette[5] = 0xFFFFFF;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        int index = (y < 240 ? 1 : 3) + (x < 320 ? 0 : 1);
        if (x >= 100 && x < 102 && y >= 50 && y < 52) index = 5;
        Put(x, y, index);
      }
    }
    image.pixels = bytes.data();
    image.palette = palette.data();
  }
  void Put(int x, int y, int index) {
    uint8_t* p = bytes.data() + size_t(y) * image.pitch + size_t(x) * image.format.BytesPerPixel();
    if (image.format.Palettized()) {
      *p = uint8_t(index);
      return;
    }
    uint32_t xrgb = palette[index];
    uint32_t rgb = MakeRgb(xrgb >> 16, xrgb >> 8, xrgb);
    uint32_t raw = RawFromRgb(image.format, rgb);
    for (int i = 0; i < image.format.BytesPerPixel(); ++i) p[i] = uint8_t(raw >> (8 * i));
  }
  ScreenImage image;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> palette;
};

class Presentation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
    x = std::make_unique<XvfbServer>(ServerWidth(), 768 * ServerWidth() / 1024);
    if (!x->Ok()) GTEST_SKIP() << "Xvfb did not start";
    setenv("DISPLAY", x->Display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    windows = std::make_unique<SdlWindowSystem>();
    ASSERT_TRUE(windows->HasDisplay());
    WindowSpec spec;
    spec.title = "presentation";
    spec.x = 37;
    spec.y = 21;
    window = windows->CreateWindow(spec);
    ASSERT_NE(window, 0u);
    windows->Show(window, true);
    device = std::make_unique<SdlDisplayDevice>(*windows);
    device->SetWindow(window);
  }
  virtual int ServerWidth() const { return 1024; }
  void TearDown() override {
    device.reset();
    if (windows && window) windows->DestroyWindow(window);
    windows.reset();
  }
  // Presents until the server shows it (the first frames may land before
  // the window is mapped), then captures.
  Screenshot ShowAndCapture(const ScreenImage& image, int atX, int atY, uint32_t expect) {
    Screenshot shot;
    for (int i = 0; i < 100; ++i) {
      WindowMessage m;
      while (windows->PeekMessage(&m)) {
      }
      device->Present(image);
      shot = x->Capture();
      if (shot.width > atX && shot.height > atY && shot.At(atX, atY) == expect) break;
      std::this_thread::sleep_for(20ms);
    }
    return shot;
  }

  std::unique_ptr<XvfbServer> x;
  std::unique_ptr<SdlWindowSystem> windows;
  std::unique_ptr<SdlDisplayDevice> device;
  WindowHandle window = 0;
};

TEST_F(Presentation, AWindowShowsTheScreenOneToOneInEveryDepth) {
  for (int depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    TestScreen screen(depth);
    int ox = 0, oy = 0;
    ASSERT_TRUE(windows->ClientOrigin(window, &ox, &oy));
    Screenshot shot = ShowAndCapture(screen.image, ox + 100, oy + 50, 0xFFFFFF);
    ASSERT_GT(shot.width, 0);
    EXPECT_EQ(shot.At(ox + 100, oy + 50), 0xFFFFFFu);
    EXPECT_EQ(shot.At(ox + 101, oy + 51), 0xFFFFFFu);
    EXPECT_EQ(shot.At(ox + 102, oy + 52), 0xFF0000u);  // no scaling: the block stays 2 x 2
    EXPECT_EQ(shot.At(ox + 0, oy + 0), 0xFF0000u);
    EXPECT_EQ(shot.At(ox + 639, oy + 0), 0x00FF00u);
    EXPECT_EQ(shot.At(ox + 0, oy + 479), 0x0000FFu);
    EXPECT_EQ(shot.At(ox + 639, oy + 479), 0xFFFF00u);
  }
  EXPECT_EQ(device->DesktopDepth(), 32);  // 24 bits of colour in 32-bit pixels
}

TEST_F(Presentation, FullScreenScalesWithTheAspectKeptAtTheEmulatedDepth) {
  ASSERT_TRUE(device->SetDisplayMode(640, 480, 16));
  EXPECT_EQ(device->DesktopDepth(), 16);
  TestScreen screen(16);
  // 640 x 480 fills 1024 x 768 exactly: the white block lands at 1.6 times its place.
  Screenshot shot = ShowAndCapture(screen.image, 161, 81, 0xFFFFFF);
  ASSERT_GT(shot.width, 0);
  EXPECT_EQ(shot.At(161, 81), 0xFFFFFFu);
  EXPECT_EQ(shot.At(1023, 0), 0x00FF00u);
  EXPECT_EQ(shot.At(0, 767), 0x0000FFu);
  EXPECT_TRUE(device->RestoreDisplayMode());
  EXPECT_EQ(device->DesktopDepth(), 32);
}

// What the watchdog's thread does while the loop is busy: a close by the
// user is taken out of the queue, everything else stays for the loop.
TEST_F(Presentation, AUserCloseIsTakenOutOfTheQueueAndNothingElse) {
  WindowMessage m;
  while (windows->PeekMessage(&m)) {
  }
  EXPECT_FALSE(windows->TakeCloseRequest());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = window;
  SDL_PushEvent(&close);
  windows->PostMessage({0, wm::kShowRequest, 0, 0});
  std::thread([&] { EXPECT_TRUE(windows->TakeCloseRequest()); }).join();
  std::vector<uint32_t> left;
  while (windows->PeekMessage(&m)) left.push_back(m.message);
  EXPECT_EQ(left, (std::vector<uint32_t>{wm::kShowRequest}));
}

// A screen large enough for a window of twice the picture's size.
class LargePresentation : public Presentation {
 protected:
  int ServerWidth() const override { return 1600; }
};

TEST_F(LargePresentation, ALargerWindowScalesSharplyAndPointsMapBack) {
  device->SetWindowScale(2);  // the start-up scale, or a window dragged to twice
  device->SetClientSize(640, 480);
  TestScreen screen(32);
  int ox = 0, oy = 0;
  ASSERT_TRUE(windows->ClientOrigin(window, &ox, &oy));
  Screenshot shot = ShowAndCapture(screen.image, ox + 203, oy + 103, 0xFFFFFF);
  ASSERT_GT(shot.width, 0);
  EXPECT_EQ(shot.At(ox + 200, oy + 100), 0xFFFFFFu);
  EXPECT_EQ(shot.At(ox + 203, oy + 103), 0xFFFFFFu);
  EXPECT_EQ(shot.At(ox + 204, oy + 104), 0xFF0000u) << "each pixel exactly 2 x 2";
  EXPECT_EQ(shot.At(ox + 1279, oy + 959), 0xFFFF00u);
  PresentRect r = device->PresentationTarget();
  EXPECT_EQ((std::array<int, 4>{r.x, r.y, r.w, r.h}), (std::array<int, 4>{0, 0, 1280, 960}));
  int px = 0, py = 0;
  EXPECT_TRUE(device->PictureFromWindow(201, 101, &px, &py));
  EXPECT_EQ(px, 100);
  EXPECT_EQ(py, 50);
}

TEST_F(LargePresentation, TheSmoothFilterBlendsNeighboursWhereSharpPixelsDoNot) {
  device->SetWindowScale(2);
  device->SetClientSize(640, 480);
  TestScreen screen(32);
  int ox = 0, oy = 0;
  ASSERT_TRUE(windows->ClientOrigin(window, &ox, &oy));
  // Left of the 2 x 2 white block (window pixels 200-203) on red.
  auto edge = [&] { return ShowAndCapture(screen.image, ox + 201, oy + 101, 0xFFFFFF).At(ox + 199, oy + 101); };
  EXPECT_EQ(edge(), 0xFF0000u);
  device->SetSmoothScaling(true);
  uint32_t blended = edge();
  EXPECT_EQ(blended >> 16, 0xFFu) << std::hex << blended;
  EXPECT_GT(blended & 0xFF, 0x10u) << std::hex << blended;
  EXPECT_LT(blended & 0xFF, 0xF0u) << std::hex << blended;
}

TEST_F(LargePresentation, AltEnterCoversTheScreenWithoutADisplayChangeAndComesBack) {
  TestScreen screen(32);
  int ox = 0, oy = 0;
  ASSERT_TRUE(windows->ClientOrigin(window, &ox, &oy));
  device->TogglePresentation();
  EXPECT_EQ(device->DesktopDepth(), 32) << "no display mode was set";
  // 1600 x 1200 is 2.5 times the picture: x2 would be too small, so it fills.
  Screenshot shot = ShowAndCapture(screen.image, 251, 126, 0xFFFFFF);
  ASSERT_GT(shot.width, 0);
  EXPECT_EQ(shot.At(251, 126), 0xFFFFFFu);
  EXPECT_EQ(shot.At(1599, 0), 0x00FF00u);
  EXPECT_EQ(shot.At(0, 1199), 0x0000FFu);

  device->TogglePresentation();
  shot = ShowAndCapture(screen.image, ox + 100, oy + 50, 0xFFFFFF);
  EXPECT_EQ(shot.At(ox + 100, oy + 50), 0xFFFFFFu) << "back in the window, where it was, at its size";
  EXPECT_EQ(shot.At(ox + 102, oy + 52), 0xFF0000u);
  int w = 0, h = 0;
  SDL_GetWindowSize(windows->SdlWindow(window), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

}  // namespace
}  // namespace tv::test
