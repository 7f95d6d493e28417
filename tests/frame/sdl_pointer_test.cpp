// The pointer in picture pixels: window coordinates mapped through where
// the picture was shown, and the pointer over SDL's dummy driver.
#include "frame/sdl_pointer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "frame/sdl_display_device.h"

namespace tv {
namespace {

TEST(PointerMapping, WindowPointsBecomePicturePixels) {
  const SdlScreen::Placement oneToOne{0, 0, 640, 480, 640, 480};
  // 640 x 480 shown in 1280 x 720: 960 x 720 with bars of 160 on each side.
  const SdlScreen::Placement letterbox{160, 0, 960, 720, 640, 480};
  struct Case {
    const SdlScreen::Placement* p;
    int windowW, windowH, wx, wy;
    int32_t x, y;
  };
  const Case cases[] = {
      {&oneToOne, 640, 480, 0, 0, 0, 0},
      {&oneToOne, 640, 480, 639, 479, 639, 479},
      {&oneToOne, 640, 480, 10, -20, 10, -20},     // above the client area: not clamped
      {&oneToOne, 640, 480, -5, 500, -5, 500},     // outside the window
      {&letterbox, 1280, 720, 160, 0, 0, 0},
      {&letterbox, 1280, 720, 640, 360, 320, 240},
      {&letterbox, 1280, 720, 1119, 719, 639, 479},
      {&letterbox, 1280, 720, 161, 1, 0, 0},       // 1.5 window pixels per picture pixel
      {&letterbox, 1280, 720, 162, 2, 1, 1},
      {&letterbox, 1280, 720, 10, 10, 0, 6},       // on the left bar: clamped to the nearest pixel
      {&letterbox, 1280, 720, 1279, 719, 639, 479},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wx << "," << c.wy);
    int32_t x = 99, y = 99;
    WindowToPicture(*c.p, c.windowW, c.windowH, c.wx, c.wy, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // The other way lands on a point that maps back to the same pixel.
  for (auto [px, py] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {320, 240}, {639, 479}}) {
    int wx = 0, wy = 0;
    int32_t x = 0, y = 0;
    PictureToWindow(letterbox, px, py, &wx, &wy);
    WindowToPicture(letterbox, 1280, 720, wx, wy, &x, &y);
    EXPECT_EQ(x, px);
    EXPECT_EQ(y, py);
  }
  int wx = 0, wy = 0;
  PictureToWindow(oneToOne, 17, 33, &wx, &wy);
  EXPECT_EQ(wx, 17);
  EXPECT_EQ(wy, 33);
}

TEST(SdlPointerTest, UnderTheDummyDriverItFollowsWarpsAndFullScreenScales) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlWindowSystem windows;
  if (!windows.VideoReady()) GTEST_SKIP() << "SDL video did not start";
  EXPECT_EQ(SharedPointer(), nullptr);
  WindowSpec spec;
  spec.title = "pointer";
  WindowHandle w = windows.CreateWindow(spec);
  ASSERT_NE(w, 0u);
  {
    SdlDisplayDevice device(windows);
    device.SetWindow(w);
    PointerSource* pointer = SharedPointer();
    ASSERT_NE(pointer, nullptr);
    int32_t x = 0, y = 0;
    pointer->MoveTo(100, 50);
    ASSERT_TRUE(pointer->Position(&x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    // Full screen: the picture scaled over the dummy desktop.
    ASSERT_TRUE(device.SetDisplayMode(320, 240, 32));
    std::vector<uint8_t> pixels(320 * 240 * 4);
    ScreenImage image;
    image.format = PixelFormat::ForDepth(32);
    image.width = 320;
    image.height = 240;
    image.pitch = 320 * 4;
    image.pixels = pixels.data();
    device.Present(image);
    pointer->MoveTo(100, 50);
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    int dw = 0, dh = 0;
    windows.DesktopSize(&dw, &dh);
    EXPECT_GT(mx, 100);  // the desktop is larger than the picture
    ASSERT_TRUE(pointer->Position(&x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    device.SetWindow(0);
    EXPECT_EQ(SharedPointer(), nullptr);
  }
  windows.DestroyWindow(w);
}

}  // namespace
}  // namespace tv
