// The mouse layer makes and ends the mouse-input object, which lives on the
// input side above the graphics; the input side puts its two actions here.
#pragma once

#include <functional>

namespace tv {

struct MouseInputHooks {
  std::function<void()> create;   // when the layer is switched on and no object exists
  std::function<void()> destroy;  // when the layer goes away
};

// Set once by the program before the engine starts (main thread only).
MouseInputHooks& MouseInput();

}  // namespace tv
