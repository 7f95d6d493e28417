#include "input/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace tv {
namespace {

// SDL's axes are signed; offset by half the range they read 0..65535, the
// range the thresholds are taken from.
constexpr uint32_t kAxisMin = 0, kAxisMax = 65535;
constexpr uint32_t AxisValue(Sint16 v) { return uint32_t(int32_t(v) + 32768); }

}  // namespace

CJoyStick::~CJoyStick() { Terminate(); }

int CJoyStick::Initialize(WindowHandle) {
  Terminate();
  buttonCount_ = 2;
  valid_ = false;
  current_ = 0;
  Clear();
  // Joysticks are read while the window is in the background too; the
  // keyboard decides whether a snapshot is taken at all.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 1;
  started_ = true;
  SDL_AddEventWatch(&CJoyStick::WatchEvents, this);
  return Attach();
}

void CJoyStick::Terminate() {
  Detach();
  if (started_) {
    SDL_DelEventWatch(&CJoyStick::WatchEvents, this);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  started_ = false;
  valid_ = false;
  seenDevices_ = -1;
}

int CJoyStick::Attach() {
  int count = SDL_NumJoysticks();
  seenDevices_ = count;
  if (count <= 0) return 1;
  if (selector_ < 0 || selector_ > 2) return 2;
  int first = selector_ == 1 ? 1 : 0;
  int last = selector_ == 0 ? 0 : 1;
  for (int index = first; index <= last && index < count; ++index) {
    // A joystick the other object holds does not answer for this one.
    if (SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)) != nullptr) continue;
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    if (stick == nullptr) continue;
    stick_ = stick;
    uint32_t x = 0, y = 0, buttons = 0;
    if (!Read(false, &x, &y, &buttons)) {
      Detach();
      continue;
    }
    xLow_ = (kAxisMax + 2 * kAxisMin) / 3;
    xHigh_ = (kAxisMin + 2 * kAxisMax) / 3;
    yLow_ = xLow_;
    yHigh_ = xHigh_;
    id_ = index;
    instance_ = SDL_JoystickInstanceID(stick);
    valid_ = true;
    return 0;
  }
  return 2;
}

void CJoyStick::Detach() {
  if (stick_ != nullptr) SDL_JoystickClose(stick_);
  stick_ = nullptr;
  instance_ = -1;
}

void CJoyStick::SetButtonMax(int count) { buttonCount_ = std::clamp(count, 0, kMaxButtons); }

bool CJoyStick::Read(bool extended, uint32_t* x, uint32_t* y, uint32_t* buttons) const {
  if (stick_ == nullptr || !SDL_JoystickGetAttached(stick_)) return false;
  *x = AxisValue(SDL_JoystickGetAxis(stick_, 0));
  *y = AxisValue(SDL_JoystickGetAxis(stick_, 1));
  // Pads whose cross is a hat switch steer as sticks whose cross was the axes.
  if (SDL_JoystickNumHats(stick_) > 0) {
    Uint8 hat = SDL_JoystickGetHat(stick_, 0);
    if (hat & SDL_HAT_LEFT) *x = kAxisMin;
    if (hat & SDL_HAT_RIGHT) *x = kAxisMax;
    if (hat & SDL_HAT_UP) *y = kAxisMin;
    if (hat & SDL_HAT_DOWN) *y = kAxisMax;
  }
  // The plain query knows four buttons, the extended one 32.
  int count = std::min(SDL_JoystickNumButtons(stick_), extended ? kMaxButtons : 4);
  uint32_t mask = 0;
  for (int i = 0; i < count; ++i) {
    if (SDL_JoystickGetButton(stick_, i)) mask |= 1u << i;
  }
  *buttons = mask;
  return true;
}

int CJoyStick::Update() {
  if (stick_ == nullptr && started_ && SDL_NumJoysticks() != seenDevices_) {
    // Something was plugged in or out: take up a joystick if one is free.
    // A count set by the game stays.
    int count = buttonCount_;
    if (Attach() == 0) buttonCount_ = count;
  }
  if (!valid_) return 1;
  Flip();
  uint32_t x = 0, y = 0, buttons = 0;
  if (!Read(buttonCount_ > 4, &x, &y, &buttons)) {
    // Gone: it reads as released until a joystick comes back.
    if (stick_ != nullptr) {
      Detach();
      seenDevices_ = -1;
    }
    std::memset(table_[current_], 0, sizeof table_[current_]);
    DropPresses();
    return 2;
  }
  uint8_t* t = table_[current_];
  t[0] = y < yLow_;
  t[1] = y > yHigh_;
  t[2] = x < xLow_;
  t[3] = x > xHigh_;
  for (int i = 0; i < buttonCount_; ++i) t[4 + i] = (buttons >> i) & 1;
  MergePresses();
  return 0;
}

int CJoyStick::WatchEvents(void* self, SDL_Event* event) {
  auto* stick = static_cast<CJoyStick*>(self);
  // A button pressed and released between two snapshots still counts once;
  // not while the game is in the background, where it takes no snapshots.
  if (event->type == SDL_JOYBUTTONDOWN && event->jbutton.which == stick->instance_ &&
      event->jbutton.button < stick->buttonCount_ &&
      (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetKeyboardFocus() != nullptr)) {
    stick->NotePress(4 + event->jbutton.button, 1);
  }
  return 0;
}

}  // namespace tv
