/*
 * Holds the single set of device pointers, created on first use, and polls them together.
 */
#include "input/input_devices.h"

namespace tv {

InputDevices& Input() {
  static InputDevices devices;
  return devices;
}

Addr DeviceAddress(const CKeyBase* device) {
  return device != nullptr && ScriptMemory::Instance().Contains(device) ? ScriptMemory::ToAddr(device) : 0;
}

bool TestKey(const CKeyBase* device, int code, bool push) {
  if (device == nullptr || code < 0 || code > 255) return false;
  return push ? device->IsPush(code) : device->IsPress(code);
}

void KeyInputAll() {
  InputDevices& d = Input();
  // A missing or failing keyboard ends the chain, so both joysticks keep their previous snapshots.
  if (d.keyboard && d.keyboard->Update() == 0 && d.joystick1 && d.joystick1->Update() == 0 && d.joystick2) {
    d.joystick2->Update();
  }
  if (d.midiKeyboard) d.midiKeyboard->Update();
}

}  // namespace tv
