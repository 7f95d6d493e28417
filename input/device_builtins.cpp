/*
 * Answers script calls about joysticks, MIDI keyboard and mouse by unpacking the arguments and
 * asking the shared devices. The joystick calls act on whichever number SelectJoyStick stored
 * last.
 */
#include "input/device_builtins.h"

#include "base/pointer_source.h"
#include "input/input_devices.h"
#include "input/joystick.h"
#include "input/mouse_input.h"
#include "language/script_args.h"

namespace tv::builtins {
namespace {

// The joystick the joystick built-ins address; null with a number other
// than 0 or 1 in *known = false.
CKeyBase* CurrentJoystick(bool* known) {
  InputDevices& d = Input();
  *known = d.currentJoystick == 0 || d.currentJoystick == 1;
  // A valid number can still give null when that joystick is absent, so the flag is needed to tell
  // the two apart.
  return !*known ? nullptr : d.currentJoystick == 0 ? d.joystick1 : d.joystick2;
}

int32_t JoyKey(int32_t* args, bool push) {
  bool known = false;
  CKeyBase* stick = CurrentJoystick(&known);
  if (!known) return -1;
  // An absent joystick reads as 0, not pressed; -1 is kept for an unknown number.
  return TestKey(stick, ScriptArgs(args).Int(0), push) ? 1 : 0;
}

}  // namespace

int32_t IsPushJoyKey(int32_t* args) { return JoyKey(args, true); }
int32_t IsPressJoyKey(int32_t* args) { return JoyKey(args, false); }

int32_t SetJoyButtonMax(int32_t* args) {
  bool known = false;
  CKeyBase* stick = CurrentJoystick(&known);
  if (!known) return -1;
  // An absent device gives null from the cast and is skipped, yet the call still returns 0.
  if (auto* joystick = dynamic_cast<CJoyStick*>(stick)) joystick->SetButtonMax(ScriptArgs(args).Int(0));
  return 0;
}

int32_t SelectJoyStick(int32_t* args) {
  // Stored unchecked: after selecting 5, the other joystick calls return -1 until 0 or 1 is
  // selected.
  Input().currentJoystick = ScriptArgs(args).Int(0);
  return 0;
}

int32_t IsPushMIDIKey(int32_t* args) { return TestKey(Input().midiKeyboard, ScriptArgs(args).Int(0), true) ? 1 : 0; }
int32_t IsPressMIDIKey(int32_t* args) { return TestKey(Input().midiKeyboard, ScriptArgs(args).Int(0), false) ? 1 : 0; }

int32_t GetVelocityMIDIKey(int32_t* args) {
  const CKeyBase* midi = Input().midiKeyboard;
  int32_t note = ScriptArgs(args).Int(0);
  // The snapshot has 256 bytes, so this bound keeps the index inside it.
  if (midi == nullptr || note < 0 || note > 255) return 0;
  return midi->GetKeyState()[note];
}

int32_t GetMouseInfo(int32_t* args) {
  const CMouseInput* mouse = CurrentMouseInput();
  if (mouse == nullptr) return 1;
  int32_t x = 0, y = 0;
  PointerSource* pointer = SharedPointer();
  // A failed query may have written one of the two, so both are reset.
  if (pointer == nullptr || !pointer->Position(&x, &y)) x = y = 0;
  ScriptArgs a(args);
  // Outputs that cannot be written are left out; the others are written.
  if (int32_t* out = a.Words(0, 1)) *out = x;
  if (int32_t* out = a.Words(1, 1)) *out = y;
  if (int32_t* out = a.Words(2, 1)) *out = mouse->Buttons();
  return 0;
}

int32_t SetMouseInfo(int32_t* args) {
  if (CurrentMouseInput() == nullptr) return 1;
  ScriptArgs a(args);
  // Without a pointer nothing moves, but the result is still 0.
  if (PointerSource* pointer = SharedPointer()) pointer->MoveTo(a.Int(0), a.Int(1));
  return 0;
}

}  // namespace tv::builtins
