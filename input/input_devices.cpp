#include "input/input_devices.h"

namespace tv {

InputDevices& Input() {
  static InputDevices devices;
  return devices;
}

void KeyInputAll() {
  InputDevices& d = Input();
  if (d.keyboard && d.keyboard->Update() == 0 && d.joystick1 && d.joystick1->Update() == 0 && d.joystick2) {
    d.joystick2->Update();
  }
  if (d.midiKeyboard) d.midiKeyboard->Update();
}

}  // namespace tv
