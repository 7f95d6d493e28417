/*
 * Tracks the mouse buttons from one window's messages and packs them into a bit mask. The single
 * object lives in gMouse, made and ended by the two hooks that InstallMouseInput fills.
 */
#include "input/mouse_input.h"

#include <memory>

#include "graphics/mouse_input_hooks.h"

namespace tv {
namespace {
std::unique_ptr<CMouseInput> gMouse;
}

int32_t CMouseInput::OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t) {
  if (window != HookedWindow()) return 0;
  switch (message) {
    case wm::kMouseMove:
      leftDouble_ = rightDouble_ = false;
      // Each move takes the button state afresh from wParam, which corrects a missed press or
      // release.
      leftDown_ = (wParam & wm::kLButtonHeld) != 0;
      rightDown_ = (wParam & wm::kRButtonHeld) != 0;
      break;
    case wm::kLButtonDown: leftDown_ = true; break;
    case wm::kLButtonUp: leftDown_ = leftDouble_ = false; break;
    // Only the double flag is set: after down, up and double-click Buttons gives 8, and a move
    // with the button held turns that into 2.
    case wm::kLButtonDblClk: leftDouble_ = true; break;
    case wm::kRButtonDown: rightDown_ = true; break;
    case wm::kRButtonUp: rightDown_ = rightDouble_ = false; break;
    case wm::kRButtonDblClk: rightDouble_ = true; break;
    default: break;
  }
  // Others hear the message too.
  return 0;
}

int32_t CMouseInput::Buttons() const {
  return (rightDown_ ? 1 : 0) + (leftDown_ ? 2 : 0) + (rightDouble_ ? 4 : 0) + (leftDouble_ ? 8 : 0);
}

CMouseInput* CurrentMouseInput() { return gMouse.get(); }

void InstallMouseInput(std::function<WindowHandle()> mainWindow) {
  MouseInput().create = [mainWindow] {
    // A second create keeps the existing object and its state.
    if (gMouse) return;
    gMouse = std::make_unique<CMouseInput>();
    gMouse->RegisterHook(mainWindow ? mainWindow() : 0);
  };
  MouseInput().destroy = [] { gMouse.reset(); };
}

}  // namespace tv
