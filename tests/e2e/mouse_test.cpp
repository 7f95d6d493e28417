// The mouse on a real X server (Xvfb, driven by xdotool): positions relative
// to the client area, also outside it, in a window and in scaled full
// screen, and the button flags from real clicks and double-clicks. The
// mouse-input object is made through the mouse layer's hook.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "frame/sdl_display_device.h"
#include "frame/sdl_window_system.h"
#include "frame/window_hooks.h"
#include "graphics/mouse_input_hooks.h"
#include "input/device_builtins.h"
#include "input/mouse_input.h"
#include "language/script_memory.h"
#include "tests/support/xvfb.h"

namespace tv::test {
namespace {

using namespace std::chrono_literals;

constexpr int kLeft = 2, kLeftDouble = 8, kRightDouble = 4;

class MouseOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbServer::Available() || FindTool("xdotool").empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    x = std::make_unique<XvfbServer>(1280, 720);
    if (!x->Ok()) GTEST_SKIP() << "Xvfb did not start";
    setenv("DISPLAY", x->Display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    // A busy machine must not split a double-click.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "2000");
    windows = std::make_unique<SdlWindowSystem>();
    ASSERT_TRUE(windows->HasDisplay());
    windows->SetProcedure([](const WindowMessage& m) {
      bool answered = false;
      return CallWindowHooks(m, &answered);
    });
    WindowSpec spec;
    spec.title = "mouse-under-test";
    spec.x = 37;
    spec.y = 21;
    window = windows->CreateWindow(spec);
    ASSERT_NE(window, 0u);
    windows->Show(window, true);
    device = std::make_unique<SdlDisplayDevice>(*windows);
    device->SetWindow(window);
    pixels.assign(640 * 480 * 4, 0x40);
    image.format = PixelFormat::ForDepth(32);
    image.width = 640;
    image.height = 480;
    image.pitch = 640 * 4;
    image.pixels = pixels.data();
    ASSERT_EQ(RunTool(*x, {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^mouse-under-test$"}), 0);
    Frame();
    ASSERT_TRUE(windows->ClientOrigin(window, &ox, &oy));
    InstallMouseInput([this] { return window; });
    MouseInput().create();
    words = ScriptMemory::Instance().Allocate(32);
  }
  void TearDown() override {
    if (MouseInput().destroy) MouseInput().destroy();
    MouseInput() = {};
    if (words) ScriptMemory::Instance().Free(words);
    device.reset();
    if (windows && window) windows->DestroyWindow(window);
    windows.reset();
  }

  void Frame() {
    WindowMessage m;
    while (windows->PeekMessage(&m)) windows->DispatchMessage(m);
    device->Present(image);
  }
  struct Info {
    int32_t x = 0, y = 0, buttons = 0;
    bool operator==(const Info&) const = default;
  };
  Info Read() {
    Addr out = words + 16;
    for (int i = 0; i < 3; ++i) StoreWord(words + 4 * i, int32_t(out + 4 * i));
    EXPECT_EQ(builtins::GetMouseInfo(static_cast<int32_t*>(HostPtr(words))), 0);
    return {LoadWord(out), LoadWord(out + 4), LoadWord(out + 8)};
  }
  // Runs xdotool, then lets frames pass until the mouse reads `expect`.
  Info After(std::vector<std::string> command, Info expect) {
    command.insert(command.begin(), "xdotool");
    EXPECT_EQ(RunTool(*x, command), 0);
    Info got;
    for (int i = 0; i < 200; ++i) {
      Frame();
      got = Read();
      if (got == expect) break;
      std::this_thread::sleep_for(5ms);
    }
    return got;
  }
  void ExpectAt(std::vector<std::string> command, Info expect) {
    Info got = After(std::move(command), expect);
    EXPECT_EQ(got.x, expect.x);
    EXPECT_EQ(got.y, expect.y);
    EXPECT_EQ(got.buttons, expect.buttons);
  }
  std::string Mouse() {
    std::string out;
    RunTool(*x, {"xdotool", "getmouselocation"}, &out);
    return out.substr(0, out.find(" screen"));
  }
  static std::string N(int v) { return std::to_string(v); }

  std::unique_ptr<XvfbServer> x;
  std::unique_ptr<SdlWindowSystem> windows;
  std::unique_ptr<SdlDisplayDevice> device;
  WindowHandle window = 0;
  int ox = 0, oy = 0;
  std::vector<uint8_t> pixels;
  ScreenImage image;
  Addr words = 0;
};

TEST_F(MouseOnX, InAWindowPositionsAreClientCoordinatesAlsoOutsideIt) {
  ExpectAt({"mousemove", N(ox), N(oy)}, {0, 0, 0});
  ExpectAt({"mousemove", N(ox + 100), N(oy + 50)}, {100, 50, 0});
  ExpectAt({"mousemove", N(ox + 10), N(oy - 15)}, {10, -15, 0});  // above the client area
  ExpectAt({"mousemove", "2", "3"}, {2 - ox, 3 - oy, 0});
  ExpectAt({"mousemove", N(ox + 700), N(oy + 600)}, {700, 600, 0});

  StoreWord(words, 200);
  StoreWord(words + 4, 100);
  EXPECT_EQ(builtins::SetMouseInfo(static_cast<int32_t*>(HostPtr(words))), 0);
  EXPECT_EQ(Mouse(), "x:" + N(ox + 200) + " y:" + N(oy + 100));
}

TEST_F(MouseOnX, ClicksAndDoubleClicksSetTheFlags) {
  ExpectAt({"mousemove", N(ox + 300), N(oy + 200)}, {300, 200, 0});
  ExpectAt({"mousedown", "1"}, {300, 200, kLeft});
  ExpectAt({"mouseup", "1"}, {300, 200, 0});
  // The second press of a pair is the double-click, in place of a press.
  ExpectAt({"mousedown", "1"}, {300, 200, kLeftDouble});
  ExpectAt({"mouseup", "1"}, {300, 200, 0});
  ExpectAt({"click", "3"}, {300, 200, 0});
  ExpectAt({"mousedown", "3"}, {300, 200, kRightDouble});
  // A move clears the double-click and reports the buttons held.
  ExpectAt({"mousemove", N(ox + 310), N(oy + 200)}, {310, 200, 1});
  ExpectAt({"mouseup", "3"}, {310, 200, 0});
  ExpectAt({"mousedown", "1"}, {310, 200, kLeft});  // the third press of a series is a plain one
  ExpectAt({"mousemove", N(ox + 320), N(oy + 210)}, {320, 210, kLeft});
  ExpectAt({"mouseup", "1"}, {320, 210, 0});
}

TEST_F(MouseOnX, FullScreenMapsThroughTheScaledPictureAndClampsOnTheBars) {
  ASSERT_TRUE(device->SetDisplayMode(640, 480, 32));
  // 640 x 480 on 1280 x 720: 960 x 720 from x = 160, 1.5 screen pixels each.
  ExpectAt({"mousemove", "640", "360"}, {320, 240, 0});
  ExpectAt({"mousemove", "160", "0"}, {0, 0, 0});
  ExpectAt({"mousemove", "10", "10"}, {0, 6, 0});
  ExpectAt({"mousemove", "1270", "719"}, {639, 479, 0});
  StoreWord(words, 320);
  StoreWord(words + 4, 240);
  EXPECT_EQ(builtins::SetMouseInfo(static_cast<int32_t*>(HostPtr(words))), 0);
  EXPECT_EQ(Mouse(), "x:640 y:360");
}

}  // namespace
}  // namespace tv::test
