// The window system as the frame, the display and the mouse use it: one
// top-level window, a message queue that can be read without blocking,
// modal boxes and the cursor. The SDL implementation is the real one; tests
// use a scripted fake. Texts are Shift-JIS.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "frame/message_box.h"
#include "base/window_messages.h"
#include "graphics/display_device.h"

namespace tv {

// The window system's own default: a window that can also be maximised.
constexpr uint32_t kDefaultWindowStyle = window_style::kGameWindow | window_style::kMaximizeBox;

// The system's default position for x or y.
constexpr int kDefaultPosition = INT32_MIN;

struct WindowSpec {
  std::string title;  // Shift-JIS
  uint32_t style = kDefaultWindowStyle;
  int x = kDefaultPosition, y = kDefaultPosition;
  int width = 640, height = 480;  // client area; for a pop-up the whole window
  int background = 0;             // 0 black, 1 white, other grey
};

// Called by DispatchMessage and for messages the system sends at once
// (destroy); returns the message's result.
using WindowProcedure = std::function<int32_t(const WindowMessage&)>;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // False when there is nothing a person could look at (no display, or a
  // dummy driver): boxes and dialogs then must not wait for anyone.
  virtual bool HasDisplay() const = 0;

  virtual void SetProcedure(WindowProcedure procedure) = 0;
  virtual WindowHandle CreateWindow(const WindowSpec& spec) = 0;
  // Sends kDestroy through the procedure, then the window is gone.
  virtual void DestroyWindow(WindowHandle window) = 0;
  virtual bool SetTitle(WindowHandle window, std::string_view title) = 0;
  virtual void Show(WindowHandle window, bool visible) = 0;
  virtual void Raise(WindowHandle window) = 0;
  virtual void SetStyle(WindowHandle window, uint32_t style) = 0;
  // Keeps the position and the z-order.
  virtual void SetClientSize(WindowHandle window, int width, int height) = 0;
  // Keeps the size and the z-order.
  virtual void Move(WindowHandle window, int x, int y) = 0;
  // Screen position of the client area's top-left corner.
  virtual bool ClientOrigin(WindowHandle window, int* x, int* y) const = 0;
  virtual void DesktopSize(int* width, int* height) const = 0;

  // Without blocking; false when nothing waits.
  virtual bool PeekMessage(WindowMessage* out) = 0;
  // Blocks until a message arrives.
  virtual void WaitMessage(WindowMessage* out) = 0;
  // Queues a message behind those already waiting. Safe from any thread.
  virtual void PostMessage(const WindowMessage& message) = 0;
  // Hands the message to the procedure; messages of unknown windows are dropped.
  virtual int32_t DispatchMessage(const WindowMessage& message) = 0;

  // A modal box owned by the window: 1 for OK or Yes, 0 for No.
  virtual int MessageBox(WindowHandle owner, std::string_view caption, std::string_view text, MessageBoxKind kind) = 0;
  // The same without an owner, callable from a thread other than the one
  // that runs the loop (while that one is busy).
  virtual int DetachedMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind) {
    return MessageBox(0, caption, text, kind);
  }
  // Called while the loop's thread is busy in a script and holds no part of
  // the window system: reads what the desktop sent and takes out a close
  // of the window by the user, if one came. True when one did.
  virtual bool TakeCloseRequest() { return false; }

  virtual void ShowCursor(bool visible) = 0;
  virtual bool CursorPosition(int* x, int* y) const = 0;  // screen coordinates
  virtual void SetCursorPosition(int x, int y) = 0;
};

}  // namespace tv
