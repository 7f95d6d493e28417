// What the main window hears, in the numbering the system's hooks were
// written against: a message code, two parameters and the window it is for.
#pragma once

#include <cstdint>

namespace tv {

// A top-level window; 0 is none. Plug-ins receive it as a 32-bit word.
using WindowHandle = uint32_t;

namespace wm {
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kSize = 0x0005;
constexpr uint32_t kPaint = 0x000F;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kQuit = 0x0012;
constexpr uint32_t kActivateApp = 0x001C;  // wParam: 1 activated, 0 deactivated
constexpr uint32_t kSetCursor = 0x0020;
constexpr uint32_t kKeyFirst = 0x0100;     // key down, up, char, ... up to kKeyLast
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kSysKeyDown = 0x0104;
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kKeyLast = 0x0108;
constexpr uint32_t kMouseMove = 0x0200;    // lParam: x in the low 16 bits, y in the high 16 bits; wParam: buttons held
constexpr uint32_t kLButtonDown = 0x0201;
constexpr uint32_t kLButtonUp = 0x0202;
constexpr uint32_t kLButtonDblClk = 0x0203;
constexpr uint32_t kRButtonDown = 0x0204;
constexpr uint32_t kRButtonUp = 0x0205;
constexpr uint32_t kRButtonDblClk = 0x0206;
constexpr uint32_t kQueryNewPalette = 0x030F;
constexpr uint32_t kMciNotify = 0x03B9;    // wParam: kMciNotifySuccessful..., lParam: the device id
// Another copy of the game asks this one to show and raise its window.
constexpr uint32_t kShowRequest = 0x8001;
// Alt+Enter: the picture moves between the window and the full screen; no
// display change takes place, so the script sees none.
constexpr uint32_t kTogglePresentation = 0x8002;

// Buttons held, in wParam of kMouseMove.
constexpr uint32_t kLButtonHeld = 0x0001;
constexpr uint32_t kRButtonHeld = 0x0002;

// wParam of kSize.
constexpr uint32_t kSizeRestored = 0;
constexpr uint32_t kSizeMinimized = 1;
constexpr uint32_t kSizeMaximized = 2;

// wParam of kMciNotify.
constexpr uint32_t kMciNotifySuccessful = 1;
}  // namespace wm

struct WindowMessage {
  WindowHandle window = 0;  // 0 for thread messages (quit)
  uint32_t message = 0;
  uint32_t wParam = 0;
  int32_t lParam = 0;
};

inline int32_t PackPoint(int x, int y) {
  return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF));
}
inline int PointX(int32_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
inline int PointY(int32_t lParam) { return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF); }

}  // namespace tv
