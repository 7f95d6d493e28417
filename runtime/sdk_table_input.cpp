// The record's input words: the keyboard, joystick A and the MIDI keyboard,
// each a block of script memory while its device exists. The table has no
// entries for them.
#include "input/input_devices.h"
#include "runtime/sdk_record.h"

namespace tv {

Addr SdkKeyboardAddress() { return Input().keyboard != nullptr ? SdkDeviceBlock(kSdkKeyboard) : 0; }
Addr SdkJoystickAddress() { return Input().joystick1 != nullptr ? SdkDeviceBlock(kSdkJoystick) : 0; }
Addr SdkMidiInputAddress() { return Input().midiKeyboard != nullptr ? SdkDeviceBlock(kSdkMidiInput) : 0; }

}  // namespace tv
