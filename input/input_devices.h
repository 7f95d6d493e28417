// The input devices that scripts poll, for the whole run. The program makes
// and owns them, in script memory (plug-ins are handed their 32-bit
// addresses); the built-ins find them here. Absent ones answer "not
// pressed".
#pragma once

#include "input/key_base.h"
#include "language/script_memory.h"

namespace tv {

struct InputDevices {
  CKeyBase* keyboard = nullptr;
  CKeyBase* joystick1 = nullptr;
  CKeyBase* joystick2 = nullptr;
  CKeyBase* midiKeyboard = nullptr;
  // The joystick the joystick built-ins address: 0 joystick 1, 1 joystick 2.
  int32_t currentJoystick = 0;
};

InputDevices& Input();

// A device's script address for plug-ins; 0 when it is absent or does not
// live in script memory.
Addr DeviceAddress(const CKeyBase* device);

// IsPush or IsPress of `code` on `device`; false for an absent device and a
// code outside 0..255.
bool TestKey(const CKeyBase* device, int code, bool push);

// Takes a snapshot of every device: the joysticks only after the devices
// before them updated; the MIDI keyboard always.
void KeyInputAll();

}  // namespace tv
