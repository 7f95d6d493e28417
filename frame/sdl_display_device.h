// The display's platform over SDL: the main window's style and size, full
// screen as a borderless desktop window at an emulated depth, the cursor,
// the input method, and showing finished screens through SdlScreen.
#pragma once

#include <vector>

#include "frame/sdl_pointer.h"
#include "frame/sdl_screen.h"
#include "frame/sdl_window_system.h"
#include "graphics/display_device.h"

namespace tv {

class SdlDisplayDevice : public DisplayDevice {
 public:
  explicit SdlDisplayDevice(SdlWindowSystem& windows) : windows_(windows), screen_(windows), pointer_(windows, screen_) {}
  ~SdlDisplayDevice() override;

  // The window the display works on; 0 releases the renderer.
  void SetWindow(WindowHandle window);

  int DesktopDepth() override;
  void DesktopSize(int* width, int* height) override { windows_.DesktopSize(width, height); }
  bool SetCooperation(Cooperation level) override;
  bool SetDisplayMode(int width, int height, int depth) override;
  bool RestoreDisplayMode() override;
  void SetWindowStyle(uint32_t style) override;
  void SetClientSize(int width, int height) override;
  void ShowWindow() override;
  void SetInputMethodAttached(bool attached) override;
  void SetCursorShown(bool shown) override;
  void ClearCursorShape() override;
  void Present(const ScreenImage& screen) override;

  // Alt+Enter, and the window's size at start (the picture times `scale`).
  void TogglePresentation() { screen_.TogglePresentation(); }
  bool Covering() const { return screen_.Covering(); }
  void SetWindowScale(int scale) { screen_.SetWindowScale(scale); }
  int WindowScale() const { return screen_.WindowScale(); }
  void SetSmoothScaling(bool smooth) { screen_.SetSmoothScaling(smooth); }
  // The presentation's transform, for mapping pointer positions: where the
  // picture lies in the window, and a window point on the picture.
  PresentRect PresentationTarget() const { return screen_.Target(); }
  bool PictureFromWindow(int x, int y, int* px, int* py) const { return screen_.PictureFromWindow(x, y, px, py); }

 private:
  SdlWindowSystem& windows_;
  SdlScreen screen_;
  SdlPointer pointer_;  // the shared pointer while there is a window
  WindowHandle window_ = 0;
  int emulatedDepth_ = 0;  // while a full-screen mode is set
};

}  // namespace tv
