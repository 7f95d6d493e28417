// The mouse buttons as the main window's messages report them, while the
// mouse layer is on. The position is not kept: it is read when asked for.
#pragma once

#include <cstdint>
#include <functional>

#include "frame/window_hooks.h"

namespace tv {

class CMouseInput : public CWindowHook {
 public:
  int32_t OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) override;
  // right-down 1 + left-down 2 + right double-click 4 + left double-click 8
  int32_t Buttons() const;

 private:
  bool rightDown_ = false, leftDown_ = false;
  bool leftDouble_ = false, rightDouble_ = false;
};

// The one mouse-input object, or null while the mouse layer is off.
CMouseInput* CurrentMouseInput();
// Fills the mouse layer's hooks: the object is made registered for the
// window `mainWindow` names at that moment, and ended with the layer.
void InstallMouseInput(std::function<WindowHandle()> mainWindow);

}  // namespace tv
