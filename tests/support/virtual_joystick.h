// A virtual SDL joystick with two axes, 32 buttons and `hats` hat switches, which exists only in
// this process; its device index, or -1.
#pragma once

#include <SDL.h>

namespace tv::test {

inline int AttachVirtualJoystick(int hats = 0) {
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 2;
  desc.nbuttons = 32;
  desc.nhats = Uint16(hats);
  return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace tv::test
