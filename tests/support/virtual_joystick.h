// A virtual SDL joystick with two axes and 32 buttons, which exists only in
// this process; its device index, or -1.
#pragma once

#include <SDL.h>

namespace tv::test {

inline int AttachVirtualJoystick() {
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 2;
  desc.nbuttons = 32;
  return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace tv::test
