// Objects that see the main window's messages before the default handling.
// One process-wide ordered list holds (window, hook) pairs; the window
// procedure asks each hook of the window in order, and the first non-zero
// answer is the message's result.
#pragma once

#include <cstdint>

#include "base/window_messages.h"

namespace tv {

class CWindowHook {
 public:
  CWindowHook() = default;
  virtual ~CWindowHook();
  CWindowHook(const CWindowHook&) = delete;
  CWindowHook& operator=(const CWindowHook&) = delete;

  virtual int32_t OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) = 0;

  // Appends (window, this) to the list and remembers the window.
  void RegisterHook(WindowHandle window);
  // Removes every pair of this hook.
  void UnregisterHook();
  WindowHandle HookedWindow() const { return hookedWindow_; }

 private:
  WindowHandle hookedWindow_ = 0;
};

// Walks the list for the message's window. Sets *answered when a hook gave
// a non-zero result, which is returned. Hooks may register and unregister
// (themselves or others) while the walk runs.
int32_t CallWindowHooks(const WindowMessage& message, bool* answered);

// Number of pairs in the list (for tests).
int WindowHookCount();

}  // namespace tv
