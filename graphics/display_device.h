// What the display needs of the platform: the desktop, the window's mode and
// style, the cursor and the input method, and showing a finished screen.
// The frame implements it over the window system; tests use a fake. Nothing
// here draws: the display composes every frame in its own surfaces and hands
// over the screen surface to be shown as it is.
#pragma once

#include <cstdint>

#include "graphics/screen_image.h"

namespace tv {

// How the display shares the desktop (the platform's cooperative levels).
enum class Cooperation : uint8_t {
  kNormalWithoutWindow,  // between display changes and at the end
  kNormal,               // window mode
  kExclusiveFullScreen,  // full screen for the main window
};

// Window styles, in the values of the system's window options.
namespace window_style {
constexpr uint32_t kPopup = 0x80000000;
constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kSysMenu = 0x00080000;
constexpr uint32_t kMinimizeBox = 0x00020000;
constexpr uint32_t kMaximizeBox = 0x00010000;
// What the start-up gives the main window in window mode.
constexpr uint32_t kGameWindow = kVisible | kCaption | kSysMenu | kMinimizeBox;
// The bare window of full-screen mode.
constexpr uint32_t kFullScreen = kPopup | kVisible;
}  // namespace window_style

class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;

  // Bits per pixel of the display mode in use: the desktop's in window mode
  // (32 for 32-bit pixel storage, 16 for 16-bit formats), the emulated depth
  // while a full-screen mode is set.
  virtual int DesktopDepth() = 0;
  virtual void DesktopSize(int* width, int* height) = 0;

  // Leaving exclusive cooperation gives the desktop its own mode back.
  virtual bool SetCooperation(Cooperation level) = 0;
  // A full-screen mode of width x height at 8, 16, 24 or 32 bits; shown as a
  // borderless desktop window scaled with its aspect kept. Each depth may
  // fail (false), which drives the display's fallback chains.
  virtual bool SetDisplayMode(int width, int height, int depth) = 0;
  // Back to the desktop's own mode.
  virtual bool RestoreDisplayMode() = 0;

  // The main window's style word (window_style values) and the size of its
  // client area; both keep the window's position and z-order.
  virtual void SetWindowStyle(uint32_t style) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void ShowWindow() = 0;
  // The input method is detached in full screen and attached in a window.
  virtual void SetInputMethodAttached(bool attached) = 0;

  // The system cursor over the window; the display calls it only on a change.
  virtual void SetCursorShown(bool shown) = 0;
  // The cursor shape over the window becomes none (full screen).
  virtual void ClearCursorShape() = 0;

  // Shows a finished screen surface: in window mode at its own size, without
  // scaling; in full screen scaled to the desktop with the aspect kept. The
  // image is valid only during the call (see ConvertToXrgb).
  virtual void Present(const ScreenImage& screen) = 0;
};

}  // namespace tv
