// The input devices that scripts poll, for the whole run. The frame makes
// and owns them; the built-ins find them here. Absent ones answer "not
// pressed".
#pragma once

#include "input/key_base.h"

namespace tv {

struct InputDevices {
  CKeyBase* keyboard = nullptr;
  CKeyBase* joystick1 = nullptr;
  CKeyBase* joystick2 = nullptr;
  CKeyBase* midiKeyboard = nullptr;
};

InputDevices& Input();

// Takes a snapshot of every device: the joysticks only after the devices
// before them updated; the MIDI keyboard always.
void KeyInputAll();

}  // namespace tv
