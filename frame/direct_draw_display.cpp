#include "frame/direct_draw_display.h"

#include "graphics/device_context.h"
#include "graphics/text_image.h"

namespace tv {

DirectDrawDisplay::DirectDrawDisplay(SdlWindowSystem& windows) : windows_(windows), device_(windows) {
  display_.SetPlatform(&device_);
  CDirectDraw::SetCurrent(&display_);
}

DirectDrawDisplay::~DirectDrawDisplay() {
  UnregisterHook();
  if (CDirectDraw::Current() == &display_) CDirectDraw::SetCurrent(nullptr);
}

WindowHandle DirectDrawDisplay::CreateMainWindow(std::string_view caption) {
  if (options_ == nullptr) return 0;
  display_.SetWindowStyle(options_->style);
  const int k = device_.WindowScale();
  return options_->Create(windows_, caption, display_.Mode() == 0, display_.ScreenWidth() * k, display_.ScreenHeight() * k);
}

int DirectDrawDisplay::Initialize(WindowHandle window) {
  device_.SetWindow(window);
  // Before the window is first shown, so it never flashes at its own size;
  // a full-screen mode set next keeps the picture covering the screen.
  if (startCovering_ && !device_.Covering()) device_.TogglePresentation();
  if (display_.Initialize(options_ ? options_->FillColor() : 0) != 0) return 1;
  // The display hears the window's messages before the frame.
  RegisterHook(window);
  return 0;
}

void DirectDrawDisplay::Terminate() {
  UnregisterHook();
  display_.Terminate();
  device_.SetWindow(0);
}

void DirectDrawDisplay::ShowPaused() {
  display_.ClearSecondary();
  DeviceContext* dc = nullptr;
  if (display_.BeginPaintSecondary(&dc) == 0 && dc != nullptr) {
    // White in the context's own font, on a transparent background.
    DrawPlainText(*dc, 160, 230, "Game is paused... This is not a bug !!", 0xFFFFFF);
    display_.EndPaintSecondary();
  }
  display_.PresentSecondary();
}

int32_t DirectDrawDisplay::OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t) {
  if (window != HookedWindow()) return 0;
  if (message == wm::kTogglePresentation) {
    device_.TogglePresentation();
    return 1;
  }
  return display_.OnWindowMessage(message, wParam);
}

}  // namespace tv
