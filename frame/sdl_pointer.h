// The pointer over SDL: where it is relative to the main window's client
// area (on X11 asked of the server, so it is known outside the window too),
// mapped through the rectangle the picture was last shown in.
#pragma once

#include "base/pointer_source.h"
#include "frame/sdl_screen.h"
#include "frame/sdl_window_system.h"

namespace tv {

// Window coordinates to picture pixels. Inside the window a point on the
// letterbox bars clamps to the nearest pixel; outside it the mapping goes
// on (y < 0 above the client area).
void WindowToPicture(const SdlScreen::Placement& p, int windowWidth, int windowHeight, int wx, int wy, int32_t* x,
                     int32_t* y);
// Picture pixel to the window point at its centre.
void PictureToWindow(const SdlScreen::Placement& p, int32_t x, int32_t y, int* wx, int* wy);

class SdlPointer : public PointerSource {
 public:
  SdlPointer(SdlWindowSystem& windows, const SdlScreen& screen) : windows_(windows), screen_(screen) {}
  void SetWindow(WindowHandle window) { window_ = window; }

  bool Position(int32_t* x, int32_t* y) override;
  void MoveTo(int32_t x, int32_t y) override;

 private:
  SdlScreen::Placement Placement(int windowWidth, int windowHeight) const;

  SdlWindowSystem& windows_;
  const SdlScreen& screen_;
  WindowHandle window_ = 0;
};

}  // namespace tv
