/*
 * Answers the script's key queries with 1 or 0 from the input devices. The named queries share one
 * path: each picks a KeySources constant, and Combined tests its scan codes on the keyboard and
 * its key on joystick 1. The Press and Push families differ only in the flag passed on to TestKey.
 * KeyInput calls KeyInputAll and always returns 0.
 */
#include "input/keyboard_builtins.h"

#include "input/dik_codes.h"
#include "input/input_devices.h"
#include "language/script_args.h"

namespace tv::builtins {
namespace {

// The sources of one combined query, tested in order: up to two scan codes
// and a joystick 1 key (-1 where there is none).
struct KeySources {
  int scan1, scan2, joystickKey;
};

// Joystick 1 keys 0 to 3 stand for up, down, left and right, 4 for space and 5 for return; escape
// has no joystick key.
constexpr KeySources kUp{dik::kNumpad8, dik::kUp, 0};
constexpr KeySources kDown{dik::kNumpad2, dik::kDown, 1};
constexpr KeySources kLeft{dik::kNumpad4, dik::kLeft, 2};
constexpr KeySources kRight{dik::kNumpad6, dik::kRight, 3};
constexpr KeySources kSpace{dik::kSpace, -1, 4};
constexpr KeySources kReturn{dik::kReturn, dik::kNumpadEnter, 5};
constexpr KeySources kEsc{dik::kEscape, -1, -1};

bool Test(const CKeyBase* device, int code, bool push) { return TestKey(device, code, push); }

int32_t Combined(const KeySources& k, bool push) {
  const InputDevices& d = Input();
  // One matching source is enough, and later sources are not tested once one matches.
  return Test(d.keyboard, k.scan1, push) || Test(d.keyboard, k.scan2, push) || Test(d.joystick1, k.joystickKey, push) ? 1 : 0;
}

}  // namespace

int32_t KeyInput(int32_t*) {
  KeyInputAll();
  return 0;
}

int32_t IsPressUpKey(int32_t*) { return Combined(kUp, false); }
int32_t IsPressDownKey(int32_t*) { return Combined(kDown, false); }
int32_t IsPressLeftKey(int32_t*) { return Combined(kLeft, false); }
int32_t IsPressRightKey(int32_t*) { return Combined(kRight, false); }
int32_t IsPressReturnKey(int32_t*) { return Combined(kReturn, false); }
int32_t IsPressSpaceKey(int32_t*) { return Combined(kSpace, false); }
int32_t IsPressEscKey(int32_t*) { return Combined(kEsc, false); }
int32_t IsPushUpKey(int32_t*) { return Combined(kUp, true); }
int32_t IsPushDownKey(int32_t*) { return Combined(kDown, true); }
int32_t IsPushLeftKey(int32_t*) { return Combined(kLeft, true); }
int32_t IsPushRightKey(int32_t*) { return Combined(kRight, true); }
int32_t IsPushReturnKey(int32_t*) { return Combined(kReturn, true); }
int32_t IsPushSpaceKey(int32_t*) { return Combined(kSpace, true); }
int32_t IsPushEscKey(int32_t*) { return Combined(kEsc, true); }

// The script's first argument is used as the scan code as it stands; no joystick is consulted
// here.
int32_t IsPushKey(int32_t* args) { return Test(Input().keyboard, ScriptArgs(args).Int(0), true) ? 1 : 0; }
int32_t IsPressKey(int32_t* args) { return Test(Input().keyboard, ScriptArgs(args).Int(0), false) ? 1 : 0; }

}  // namespace tv::builtins
