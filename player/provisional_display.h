// A display that only shows a cleared screen, standing in until the
// graphics subsystem's display is wired to the frame.
#pragma once

#include <vector>

#include "frame/frame_devices.h"
#include "frame/game_window.h"
#include "frame/sdl_screen.h"

namespace tv {

class ProvisionalDisplay : public FrameDisplay {
 public:
  explicit ProvisionalDisplay(SdlWindowSystem& windows) : windows_(windows), screen_(windows) {}
  void SetWindowOptions(CGameWindow* options) { options_ = options; }

  WindowHandle CreateMainWindow(std::string_view caption) override;
  int Initialize(WindowHandle window) override;
  void Terminate() override { screen_.Close(); }
  void DrawFrame() override;
  void ShowPaused() override { DrawFrame(); }
  void ShowGdiSurface() override {}
  void SetCursorVisible(bool visible) override { windows_.ShowCursor(visible); }
  int SetDisplay(int mode, int width, int height, int depth) override;

 private:
  SdlWindowSystem& windows_;
  SdlScreen screen_;
  CGameWindow* options_ = nullptr;
  int mode_ = 1, width_ = 640, height_ = 480, depth_ = 0;
  std::vector<uint32_t> picture_;
};

}  // namespace tv
