// The record's input words: the keyboard, joystick A and the MIDI keyboard
// themselves, which live in script memory while they exist. The table has no
// entries for them.
#include "input/input_devices.h"
#include "runtime/sdk_record.h"

namespace tv {

Addr SdkKeyboardAddress() { return DeviceAddress(Input().keyboard); }
Addr SdkJoystickAddress() { return DeviceAddress(Input().joystick1); }
Addr SdkMidiInputAddress() { return DeviceAddress(Input().midiKeyboard); }

}  // namespace tv
