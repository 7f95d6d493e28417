/*
 * Holds the one shared hooks object, whose actions stay empty until assigned.
 */
#include "graphics/mouse_input_hooks.h"

namespace tv {

MouseInputHooks& MouseInput() {
  static MouseInputHooks hooks;
  return hooks;
}

}  // namespace tv
