/*
 * Turns the display's requests into calls on the window system, the screen and the pointer, for
 * one window at a time. SetWindow comes first: without a window no display mode can be set. A mode
 * changes neither the monitor's resolution nor its depth; the window covers the desktop and
 * emulatedDepth_ is what DesktopDepth then reports.
 */
#include "frame/sdl_display_device.h"

#include <SDL.h>

namespace tv {

SdlDisplayDevice::~SdlDisplayDevice() {
  if (SharedPointer() == &pointer_) SetSharedPointer(nullptr);
}

void SdlDisplayDevice::SetWindow(WindowHandle window) {
  window_ = window;
  if (window == 0) {
    screen_.Close();
  } else if (!screen_.Open(window)) {
    window_ = 0;
  }
  // window_ is 0 here when opening failed, so the pointer and the shared pointer follow the
  // outcome and not the request.
  pointer_.SetWindow(window_);
  if (window_ != 0) {
    SetSharedPointer(&pointer_);
  } else if (SharedPointer() == &pointer_) {
    SetSharedPointer(nullptr);
  }
}

int SdlDisplayDevice::DesktopDepth() {
  if (emulatedDepth_ != 0) return emulatedDepth_;
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
  // Pixel storage counts, as on the system the games were made for: 24 bits
  // of colour in 32-bit pixels is a 32-bit desktop.
  switch (SDL_BYTESPERPIXEL(mode.format)) {
    case 1: return 8;
    case 2: return 16;
    case 3: return 24;
    default: return 32;
  }
}

bool SdlDisplayDevice::SetCooperation(Cooperation level) {
  return level != Cooperation::kExclusiveFullScreen || window_ != 0;
}

bool SdlDisplayDevice::SetDisplayMode(int width, int height, int depth) {
  if (window_ == 0 || width <= 0 || height <= 0) return false;
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  // SetFullScreen ends an Alt+Enter switch, so it is skipped when the mode is already full screen:
  // a change of depth alone leaves the picture where the user put it.
  if (!screen_.FullScreen() && !screen_.SetFullScreen(true)) return false;
  emulatedDepth_ = depth;
  return true;
}

bool SdlDisplayDevice::RestoreDisplayMode() {
  emulatedDepth_ = 0;
  return !screen_.FullScreen() || screen_.SetFullScreen(false);
}

void SdlDisplayDevice::SetWindowStyle(uint32_t style) { windows_.SetStyle(window_, style); }

void SdlDisplayDevice::SetClientSize(int width, int height) {
  // With a scale of 2 a 640 x 480 picture gets a 1280 x 960 client area; a window covering the
  // desktop keeps its size.
  const int k = screen_.WindowScale();
  if (!screen_.Covering()) windows_.SetClientSize(window_, width * k, height * k);
}

void SdlDisplayDevice::ShowWindow() { windows_.Show(window_, true); }

void SdlDisplayDevice::SetInputMethodAttached(bool attached) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  attached ? SDL_StartTextInput() : SDL_StopTextInput();
}

void SdlDisplayDevice::SetCursorShown(bool shown) { windows_.ShowCursor(shown); }

void SdlDisplayDevice::ClearCursorShape() { windows_.ShowCursor(false); }

void SdlDisplayDevice::Present(const ScreenImage& screen) {
  screen_.Present(screen.width, screen.height,
                  [&screen](uint32_t* pixels, size_t pitch) { ConvertToXrgb(screen, pixels, pitch); });
}

}  // namespace tv
