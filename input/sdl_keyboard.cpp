/*
 * Supplies the 256-byte keyboard state from SDL by two routes. Read samples SDL's current key
 * array, while an event watch passes key events to OnKey, which notes presses that may be over
 * before the next Read; TakePresses hands those over. Both routes translate scancodes through the
 * same table and respect heldBack_, which hides the Enter of Alt+Enter. Open must succeed before
 * anything is reported, because without a window Focused is false and no events are noted.
 */
#include "input/sdl_keyboard.h"

#include <SDL.h>

#include <cstring>
#include <utility>

#include "input/dik_codes.h"

namespace tv {
namespace {

// Pairs of SDL scancode and DIK code. Two SDL keys may share one code, as BACKSLASH and NONUSHASH
// do, so the pairs cannot simply be turned round into a table from DIK to SDL.
constexpr std::pair<SDL_Scancode, uint8_t> kScancodes[] = {
    {SDL_SCANCODE_ESCAPE, dik::kEscape},
    {SDL_SCANCODE_1, dik::k1}, {SDL_SCANCODE_2, dik::k2}, {SDL_SCANCODE_3, dik::k3},
    {SDL_SCANCODE_4, dik::k4}, {SDL_SCANCODE_5, dik::k5}, {SDL_SCANCODE_6, dik::k6},
    {SDL_SCANCODE_7, dik::k7}, {SDL_SCANCODE_8, dik::k8}, {SDL_SCANCODE_9, dik::k9},
    {SDL_SCANCODE_0, dik::k0},
    {SDL_SCANCODE_MINUS, dik::kMinus}, {SDL_SCANCODE_EQUALS, dik::kEquals},
    {SDL_SCANCODE_BACKSPACE, dik::kBack}, {SDL_SCANCODE_TAB, dik::kTab},
    {SDL_SCANCODE_Q, dik::kQ}, {SDL_SCANCODE_W, dik::kW}, {SDL_SCANCODE_E, dik::kE},
    {SDL_SCANCODE_R, dik::kR}, {SDL_SCANCODE_T, dik::kT}, {SDL_SCANCODE_Y, dik::kY},
    {SDL_SCANCODE_U, dik::kU}, {SDL_SCANCODE_I, dik::kI}, {SDL_SCANCODE_O, dik::kO},
    {SDL_SCANCODE_P, dik::kP},
    {SDL_SCANCODE_LEFTBRACKET, dik::kLBracket}, {SDL_SCANCODE_RIGHTBRACKET, dik::kRBracket},
    {SDL_SCANCODE_RETURN, dik::kReturn}, {SDL_SCANCODE_LCTRL, dik::kLControl},
    {SDL_SCANCODE_A, dik::kA}, {SDL_SCANCODE_S, dik::kS}, {SDL_SCANCODE_D, dik::kD},
    {SDL_SCANCODE_F, dik::kF}, {SDL_SCANCODE_G, dik::kG}, {SDL_SCANCODE_H, dik::kH},
    {SDL_SCANCODE_J, dik::kJ}, {SDL_SCANCODE_K, dik::kK}, {SDL_SCANCODE_L, dik::kL},
    {SDL_SCANCODE_SEMICOLON, dik::kSemicolon}, {SDL_SCANCODE_APOSTROPHE, dik::kApostrophe},
    {SDL_SCANCODE_GRAVE, dik::kGrave}, {SDL_SCANCODE_LSHIFT, dik::kLShift},
    {SDL_SCANCODE_BACKSLASH, dik::kBackslash}, {SDL_SCANCODE_NONUSHASH, dik::kBackslash},
    {SDL_SCANCODE_Z, dik::kZ}, {SDL_SCANCODE_X, dik::kX}, {SDL_SCANCODE_C, dik::kC},
    {SDL_SCANCODE_V, dik::kV}, {SDL_SCANCODE_B, dik::kB}, {SDL_SCANCODE_N, dik::kN},
    {SDL_SCANCODE_M, dik::kM},
    {SDL_SCANCODE_COMMA, dik::kComma}, {SDL_SCANCODE_PERIOD, dik::kPeriod},
    {SDL_SCANCODE_SLASH, dik::kSlash}, {SDL_SCANCODE_RSHIFT, dik::kRShift},
    {SDL_SCANCODE_KP_MULTIPLY, dik::kMultiply}, {SDL_SCANCODE_LALT, dik::kLMenu},
    {SDL_SCANCODE_SPACE, dik::kSpace}, {SDL_SCANCODE_CAPSLOCK, dik::kCapital},
    {SDL_SCANCODE_F1, dik::kF1}, {SDL_SCANCODE_F2, dik::kF2}, {SDL_SCANCODE_F3, dik::kF3},
    {SDL_SCANCODE_F4, dik::kF4}, {SDL_SCANCODE_F5, dik::kF5}, {SDL_SCANCODE_F6, dik::kF6},
    {SDL_SCANCODE_F7, dik::kF7}, {SDL_SCANCODE_F8, dik::kF8}, {SDL_SCANCODE_F9, dik::kF9},
    {SDL_SCANCODE_F10, dik::kF10},
    {SDL_SCANCODE_NUMLOCKCLEAR, dik::kNumLock}, {SDL_SCANCODE_SCROLLLOCK, dik::kScroll},
    {SDL_SCANCODE_KP_7, dik::kNumpad7}, {SDL_SCANCODE_KP_8, dik::kNumpad8}, {SDL_SCANCODE_KP_9, dik::kNumpad9},
    {SDL_SCANCODE_KP_MINUS, dik::kSubtract},
    {SDL_SCANCODE_KP_4, dik::kNumpad4}, {SDL_SCANCODE_KP_5, dik::kNumpad5}, {SDL_SCANCODE_KP_6, dik::kNumpad6},
    {SDL_SCANCODE_KP_PLUS, dik::kAdd},
    {SDL_SCANCODE_KP_1, dik::kNumpad1}, {SDL_SCANCODE_KP_2, dik::kNumpad2}, {SDL_SCANCODE_KP_3, dik::kNumpad3},
    {SDL_SCANCODE_KP_0, dik::kNumpad0}, {SDL_SCANCODE_KP_PERIOD, dik::kDecimal},
    {SDL_SCANCODE_NONUSBACKSLASH, dik::kOem102},
    {SDL_SCANCODE_F11, dik::kF11}, {SDL_SCANCODE_F12, dik::kF12},
    {SDL_SCANCODE_F13, dik::kF13}, {SDL_SCANCODE_F14, dik::kF14}, {SDL_SCANCODE_F15, dik::kF15},
    // The Japanese keys.
    {SDL_SCANCODE_INTERNATIONAL2, dik::kKana}, {SDL_SCANCODE_INTERNATIONAL1, dik::kAbntC1},
    {SDL_SCANCODE_INTERNATIONAL4, dik::kConvert}, {SDL_SCANCODE_INTERNATIONAL5, dik::kNoConvert},
    {SDL_SCANCODE_INTERNATIONAL3, dik::kYen}, {SDL_SCANCODE_LANG5, dik::kKanji},
    {SDL_SCANCODE_KP_EQUALS, dik::kNumpadEquals}, {SDL_SCANCODE_AUDIOPREV, dik::kPrevTrack},
    {SDL_SCANCODE_STOP, dik::kStop}, {SDL_SCANCODE_AUDIONEXT, dik::kNextTrack},
    {SDL_SCANCODE_KP_ENTER, dik::kNumpadEnter}, {SDL_SCANCODE_RCTRL, dik::kRControl},
    {SDL_SCANCODE_AUDIOMUTE, dik::kMute}, {SDL_SCANCODE_CALCULATOR, dik::kCalculator},
    {SDL_SCANCODE_AUDIOPLAY, dik::kPlayPause}, {SDL_SCANCODE_AUDIOSTOP, dik::kMediaStop},
    {SDL_SCANCODE_VOLUMEDOWN, dik::kVolumeDown}, {SDL_SCANCODE_VOLUMEUP, dik::kVolumeUp},
    {SDL_SCANCODE_AC_HOME, dik::kWebHome}, {SDL_SCANCODE_KP_COMMA, dik::kNumpadComma},
    {SDL_SCANCODE_KP_DIVIDE, dik::kDivide}, {SDL_SCANCODE_PRINTSCREEN, dik::kSysRq},
    {SDL_SCANCODE_RALT, dik::kRMenu}, {SDL_SCANCODE_PAUSE, dik::kPause},
    {SDL_SCANCODE_HOME, dik::kHome}, {SDL_SCANCODE_UP, dik::kUp}, {SDL_SCANCODE_PAGEUP, dik::kPrior},
    {SDL_SCANCODE_LEFT, dik::kLeft}, {SDL_SCANCODE_RIGHT, dik::kRight}, {SDL_SCANCODE_END, dik::kEnd},
    {SDL_SCANCODE_DOWN, dik::kDown}, {SDL_SCANCODE_PAGEDOWN, dik::kNext},
    {SDL_SCANCODE_INSERT, dik::kInsert}, {SDL_SCANCODE_DELETE, dik::kDelete},
    {SDL_SCANCODE_LGUI, dik::kLWin}, {SDL_SCANCODE_RGUI, dik::kRWin},
    {SDL_SCANCODE_APPLICATION, dik::kApps}, {SDL_SCANCODE_POWER, dik::kPower},
    {SDL_SCANCODE_SLEEP, dik::kSleep},
    {SDL_SCANCODE_AC_SEARCH, dik::kWebSearch}, {SDL_SCANCODE_AC_BOOKMARKS, dik::kWebFavorites},
    {SDL_SCANCODE_AC_REFRESH, dik::kWebRefresh}, {SDL_SCANCODE_AC_STOP, dik::kWebStop},
    {SDL_SCANCODE_AC_FORWARD, dik::kWebForward}, {SDL_SCANCODE_AC_BACK, dik::kWebBack},
    {SDL_SCANCODE_COMPUTER, dik::kMyComputer}, {SDL_SCANCODE_MAIL, dik::kMail},
    {SDL_SCANCODE_MEDIASELECT, dik::kMediaSelect},
};

}  // namespace

// The table is built on the first call. C++ makes the initialisation of a local static
// thread-safe, which matters because OnKey may call this from another thread than Read.
const std::array<uint8_t, 512>& DikFromSdlScancode() {
  static const std::array<uint8_t, 512> table = [] {
    std::array<uint8_t, 512> t{};
    for (auto [scancode, code] : kScancodes) t[scancode] = code;
    return t;
  }();
  return table;
}

namespace {

// The first argument is the SdlKeyboard given to SDL_AddEventWatch, so the watch must be removed
// before that object dies. SDL ignores the result of a watch, so returning 1 filters nothing.
int WatchKeys(void* keyboard, SDL_Event* e) {
  if (e->type == SDL_KEYDOWN || e->type == SDL_KEYUP) {
    static_cast<SdlKeyboard*>(keyboard)->OnKey(e->key.windowID, e->key.keysym.scancode, e->type == SDL_KEYDOWN,
                                               (e->key.keysym.mod & KMOD_ALT) != 0, e->key.repeat != 0);
  }
  return 1;
}

}  // namespace

SdlKeyboard::~SdlKeyboard() { Close(); }

// The failure numbers are CKeyInput's set-up stages, 3 and 7, and select the message it logs. Both
// checks come before any change, so a failed Open leaves the object as it was.
int SdlKeyboard::Open(WindowHandle window) {
  // Without SDL's video there is no keyboard to read.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 3;
  if (SDL_GetWindowFromID(window) == nullptr) return 7;
  window_ = window;
  // Opening again for another window only replaces window_; a second watch would deliver each key
  // event to OnKey twice. window_ is set first so that the first event already finds the right
  // window.
  if (!watching_) SDL_AddEventWatch(WatchKeys, this);
  watching_ = true;
  return 0;
}

// May be called repeatedly, and the destructor relies on it. With window_ at 0 Focused gives
// false, so later reads report InputLost.
void SdlKeyboard::Close() {
  if (watching_) SDL_DelEventWatch(WatchKeys, this);
  watching_ = false;
  window_ = 0;
}

// Filters one key event down to a noted press. Events of other windows, scancodes outside the
// table and keys without a DIK code are dropped.
void SdlKeyboard::OnKey(uint32_t windowId, int scancode, bool down, bool altHeld, bool repeat) {
  if (windowId != window_ || scancode < 0 || scancode >= int(DikFromSdlScancode().size())) return;
  const uint8_t code = DikFromSdlScancode()[scancode];
  if (code == 0) return;
  if (!down) {
    // The release ends the holding back but leaves pressed_ alone, so a key pressed and released
    // between two snapshots is still reported.
    heldBack_[code] = 0;
    return;
  }
  // Alt counts only at the moment of the Enter event. Letting go of Alt first does not bring the
  // Enter back, as only its own release clears heldBack_. Repeats are tested here too, so Alt
  // pressed while Enter is already held hides it from then on.
  if (altHeld && (code == dik::kReturn || code == dik::kNumpadEnter)) {
    heldBack_[code] = 1;
    return;
  }
  // Auto-repeat is no new press; noting it would make a held key look tapped again.
  if (!repeat && heldBack_[code] == 0) pressed_[code] = 0x80;
}

void SdlKeyboard::TakePresses(uint8_t pressed[256]) {
  // The exchange fetches and clears in one step, so a press noted by another thread lands in this
  // call or the next and is not wiped unseen.
  for (int k = 0; k < 256; ++k) pressed[k] = pressed_[k].exchange(0);
}

bool SdlKeyboard::Focused() const {
  SDL_Window* focus = SDL_GetKeyboardFocus();
  return window_ != 0 && focus != nullptr && SDL_GetWindowID(focus) == window_;
}

// SDL needs no acquisition, so having the focus is the whole condition. CKeyInput's retry after
// InputLost therefore fails here while another window has the focus.
bool SdlKeyboard::Acquire() { return Focused(); }

KeyboardBackend::ReadResult SdlKeyboard::Read(uint8_t state[256]) {
  if (!Focused()) return ReadResult::InputLost;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  std::memset(state, 0, 256);
  const auto& table = DikFromSdlScancode();
  // Takes the shorter of SDL's array and the table, so the loop overruns neither.
  int n = count < int(table.size()) ? count : int(table.size());
  for (int s = 0; s < n; ++s) {
    // Bytes are only set here, never cleared, so when two scancodes share a DIK code either one
    // held is enough to show the key down.
    if (keys[s] && table[s] != 0 && heldBack_[table[s]] == 0) state[table[s]] = 0x80;
  }
  return ReadResult::Ok;
}

}  // namespace tv
