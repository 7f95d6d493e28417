// The display as the frame holds it: the graphics subsystem's CDirectDraw
// on SDL, creating the main window from the frame's window options and
// hearing the window's messages before the frame does.
#pragma once

#include "frame/frame_devices.h"
#include "frame/game_window.h"
#include "frame/sdl_display_device.h"
#include "frame/window_hooks.h"
#include "graphics/display.h"

namespace tv {

class DirectDrawDisplay : public FrameDisplay, public CWindowHook {
 public:
  explicit DirectDrawDisplay(SdlWindowSystem& windows);
  // The frame's window options, which the window is created from.
  void SetWindowOptions(CGameWindow* options) { options_ = options; }
  ~DirectDrawDisplay() override;

  CDirectDraw& Display() { return display_; }
  SdlDisplayDevice& Device() { return device_; }
  void SetWindowScale(int scale) { device_.SetWindowScale(scale); }
  void SetSmoothScaling(bool smooth) { device_.SetSmoothScaling(smooth); }
  // The picture covers the screen from the start, as after Alt+Enter.
  void SetStartCovering(bool cover) { startCovering_ = cover; }

  WindowHandle CreateMainWindow(std::string_view caption) override;
  int Initialize(WindowHandle window) override;
  void Terminate() override;
  void DrawFrame() override { display_.DrawFrame(); }
  void ShowPaused() override;
  void ShowGdiSurface() override { display_.ShowGdiSurface(); }
  void SetCursorVisible(bool visible) override { display_.SetCursorVisible(visible); }
  int SetDisplay(int mode, int width, int height, int depth) override {
    return display_.SetDisplay(mode, width, height, depth);
  }
  // Full-screen mode, or a window whose picture covers the screen (Alt+Enter).
  bool FullScreen() const override { return display_.Mode() == 0 || device_.Covering(); }

  int32_t OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) override;

 private:
  SdlWindowSystem& windows_;
  CGameWindow* options_ = nullptr;
  bool startCovering_ = false;
  SdlDisplayDevice device_;
  CDirectDraw display_;
};

}  // namespace tv
