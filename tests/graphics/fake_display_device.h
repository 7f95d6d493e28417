// A display device without a screen: it records what the display asked of
// the platform and keeps the last presented frame as XRGB pixels. Each
// full-screen depth can be made to fail.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "graphics/display_device.h"

namespace tv::testing {

// Tests set the depths and refusals before a call and read the recorded state after it. A change
// of mode only alters these fields; no real screen is touched.
class FakeDisplayDevice : public DisplayDevice {
 public:
  int desktopDepth = 32;
  std::set<int> fullScreenDepths = {8, 16, 24, 32};
  bool refuseExclusive = false;
  bool refuseNormal = false;

  // What the display did.
  bool fullScreen = false;
  int modeDepth = 0;
  uint32_t style = 0;
  int clientWidth = 0, clientHeight = 0;
  bool cursorShown = true;
  int cursorCalls = 0;
  bool inputMethodAttached = true;
  int presents = 0;
  int presentedWidth = 0, presentedHeight = 0;
  std::vector<uint32_t> presented;  // 0x00RRGGBB

  // Needs an earlier Present and a position inside the frame: at width 640, (8, 475) is element
  // 304008.
  uint32_t PresentedAt(int x, int y) const { return presented[static_cast<size_t>(y * presentedWidth + x)]; }

  // In full screen the desktop has the depth of the mode, so its own depth is seen again only
  // after leaving full screen.
  int DesktopDepth() override { return fullScreen ? modeDepth : desktopDepth; }
  void DesktopSize(int* w, int* h) override {
    *w = 1920;
    *h = 1080;
  }
  bool SetCooperation(Cooperation level) override {
    // Exclusive cooperation alone does not enter full screen; that happens when SetDisplayMode
    // accepts a depth.
    if (level == Cooperation::kExclusiveFullScreen) return !refuseExclusive;
    if (refuseNormal) return false;
    fullScreen = false;
    return true;
  }
  bool SetDisplayMode(int, int, int depth) override {
    // A refused depth changes nothing, so the caller can go on to try another.
    if (fullScreenDepths.count(depth) == 0) return false;
    fullScreen = true;
    modeDepth = depth;
    return true;
  }
  bool RestoreDisplayMode() override {
    fullScreen = false;
    return true;
  }
  void SetWindowStyle(uint32_t s) override { style = s; }
  void SetClientSize(int w, int h) override {
    clientWidth = w;
    clientHeight = h;
  }
  void ShowWindow() override {}
  void SetInputMethodAttached(bool attached) override { inputMethodAttached = attached; }
  void SetCursorShown(bool shown) override {
    cursorShown = shown;
    ++cursorCalls;
  }
  void ClearCursorShape() override {}
  void Present(const ScreenImage& screen) override {
    ++presents;
    presentedWidth = screen.width;
    presentedHeight = screen.height;
    presented.assign(static_cast<size_t>(screen.width * screen.height), 0);
    // The last argument is the length of a target row in bytes, four for each pixel.
    ConvertToXrgb(screen, presented.data(), static_cast<size_t>(screen.width) * 4);
  }
};

}  // namespace tv::testing
