#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <set>

#include "files/shift_jis.h"
#include "base/error_log.h"
#include "input/dik_codes.h"
#include "input/input_devices.h"
#include "input/keyboard_builtins.h"
#include "input/sdl_keyboard.h"
#include "language/script_memory.h"

namespace tv {
namespace {

// Keys the test holds down, and whether the window has the foreground.
struct FakeKeyboard : KeyboardBackend {
  // Codes index the 256-byte state directly, so they must lie in 0..255.
  std::set<int> held;
  std::set<int> tapped;  // pressed and released since the last snapshot
  bool foreground = true;
  int openResult = 0;
  int reads = 0;
  int Open(WindowHandle) override { return openResult; }
  void Close() override {}
  bool Acquire() override { return foreground; }
  void Unacquire() override {}
  // Losing the foreground returns before state is touched, so the caller gets no key data from a
  // failed read.
  ReadResult Read(uint8_t state[256]) override {
    ++reads;
    if (!foreground) return ReadResult::InputLost;
    std::memset(state, 0, 256);
    for (int k : held) state[k] = 0x80;
    return ReadResult::Ok;
  }
  // Only adds marks and leaves the other entries as they were. Clearing the set is what makes a
  // tap last for one snapshot.
  void TakePresses(uint8_t pressed[256]) override {
    for (int k : tapped) pressed[k] = 1;
    tapped.clear();
  }
};

// A joystick or MIDI keyboard stand-in that counts its updates.
struct CountingDevice : CKeyBase {
  int updates = 0;
  int result = 0;
  std::set<int> down;
  // Flip comes before the write, so the new state goes into the table that is current afterwards
  // and the previous snapshot stays available for push queries. The table is filled even when
  // result reports a failure.
  int Update() override {
    ++updates;
    Flip();
    std::memset(table_[current_], 0, 256);
    for (int k : down) table_[current_][k] = 1;
    return result;
  }
};

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<FakeKeyboard>();
    // The raw pointer is taken before the move, since CKeyInput owns the backend from then on. It
    // is valid only as long as keyboard is.
    keys = backend.get();
    keyboard = std::make_unique<CKeyInput>(std::move(backend));
    ASSERT_EQ(keyboard->Initialize(1), 0);
    Input() = {keyboard.get(), &joystick1, &joystick2, &midi};
    args = ScriptMemory::Instance().Allocate(16);
  }
  void TearDown() override {
    // Input() holds plain pointers to members of this fixture, so it is emptied before they are
    // destroyed.
    Input() = {};
    ScriptMemory::Instance().Free(args);
  }
  // Each call overwrites the same script word, so a returned pointer is good only until the next
  // call.
  int32_t* Args(int32_t a0) {
    StoreWord(args, a0);
    return static_cast<int32_t*>(HostPtr(args));
  }
  void Frame() { builtins::KeyInput(nullptr); }

  FakeKeyboard* keys = nullptr;
  std::unique_ptr<CKeyInput> keyboard;
  CountingDevice joystick1, joystick2, midi;
  Addr args = 0;
};

TEST_F(KeyboardTest, AHeldKeyIsPushedOnceAndPressedThroughout) {
  keys->held = {dik::kZ};
  Frame();
  EXPECT_EQ(builtins::IsPushKey(Args(dik::kZ)), 1);
  EXPECT_EQ(builtins::IsPushKey(Args(dik::kZ)), 1);  // no new snapshot, same answer
  EXPECT_EQ(builtins::IsPressKey(Args(dik::kZ)), 1);
  Frame();
  EXPECT_EQ(builtins::IsPushKey(Args(dik::kZ)), 0);
  EXPECT_EQ(builtins::IsPressKey(Args(dik::kZ)), 1);
  keys->held.clear();
  Frame();
  EXPECT_EQ(builtins::IsPressKey(Args(dik::kZ)), 0);
}

// The table covers 0..255, so -1 and 256 are the nearest codes outside either end.
TEST_F(KeyboardTest, OnlyBitSevenCountsAndCodesOutsideTheTableAreRefused) {
  EXPECT_EQ(builtins::IsPressKey(Args(-1)), 0);
  EXPECT_EQ(builtins::IsPushKey(Args(256)), 0);
  EXPECT_EQ(builtins::IsPressKey(Args(0x7fffffff)), 0);
}

TEST_F(KeyboardTest, CombinedQueriesTestEachSourceWithItsOwnRule) {
  keys->held = {dik::kNumpad8};
  Frame();
  Frame();  // numeric pad 8 is now only held
  EXPECT_EQ(builtins::IsPushUpKey(nullptr), 0);
  EXPECT_EQ(builtins::IsPressUpKey(nullptr), 1);
  keys->held.insert(dik::kUp);
  Frame();
  // Pad 8 was already down, yet cursor up is new. Push is therefore worked out per key and then
  // combined; combining the keys first would see "up" held in both snapshots and answer 0.
  EXPECT_EQ(builtins::IsPushUpKey(nullptr), 1);

  struct Case {
    const char* name;
    int scan;
    int32_t (*press)(int32_t*);
    int32_t (*push)(int32_t*);
  };
  const Case cases[] = {
      {"cursor down", dik::kDown, builtins::IsPressDownKey, builtins::IsPushDownKey},
      {"pad 2", dik::kNumpad2, builtins::IsPressDownKey, builtins::IsPushDownKey},
      {"cursor left", dik::kLeft, builtins::IsPressLeftKey, builtins::IsPushLeftKey},
      {"pad 4", dik::kNumpad4, builtins::IsPressLeftKey, builtins::IsPushLeftKey},
      {"cursor right", dik::kRight, builtins::IsPressRightKey, builtins::IsPushRightKey},
      {"pad 6", dik::kNumpad6, builtins::IsPressRightKey, builtins::IsPushRightKey},
      {"space", dik::kSpace, builtins::IsPressSpaceKey, builtins::IsPushSpaceKey},
      {"return", dik::kReturn, builtins::IsPressReturnKey, builtins::IsPushReturnKey},
      {"pad enter", dik::kNumpadEnter, builtins::IsPressReturnKey, builtins::IsPushReturnKey},
      {"escape", dik::kEscape, builtins::IsPressEscKey, builtins::IsPushEscKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty snapshot first proves that the 1 below comes from this case's key and not from the
    // one before.
    keys->held = {};
    Frame();
    EXPECT_EQ(c.press(nullptr), 0);
    keys->held = {c.scan};
    Frame();
    EXPECT_EQ(c.press(nullptr), 1);
    EXPECT_EQ(c.push(nullptr), 1);
  }
}

TEST_F(KeyboardTest, JoystickOneAnswersForDirectionsAndButtonsButNotEscape) {
  joystick1.down = {0, 3, 4, 5};  // up, right, button 1, button 2
  Frame();
  EXPECT_EQ(builtins::IsPressUpKey(nullptr), 1);
  EXPECT_EQ(builtins::IsPushRightKey(nullptr), 1);
  EXPECT_EQ(builtins::IsPressSpaceKey(nullptr), 1);
  EXPECT_EQ(builtins::IsPushReturnKey(nullptr), 1);
  EXPECT_EQ(builtins::IsPressDownKey(nullptr), 0);
  // Every direction and the first four buttons are down, so Escape reading 0 cannot be due to a
  // button left out.
  joystick1.down = {0, 1, 2, 3, 4, 5, 6, 7};
  Frame();
  EXPECT_EQ(builtins::IsPressEscKey(nullptr), 0);
  EXPECT_EQ(builtins::IsPressKey(Args(4)), 0);  // scan codes are the keyboard's alone
}

// Traced by frame: the first updates all three devices. In the second joystick 1 reports 1, so
// joystick 2 stays at 1 update. In the third the keyboard itself fails, so joystick 1 stays at 2,
// while MIDI reaches 3.
TEST_F(KeyboardTest, KeyInputUpdatesTheJoysticksOnlyAfterTheDeviceBeforeThem) {
  Frame();
  EXPECT_EQ(joystick1.updates, 1);
  EXPECT_EQ(joystick2.updates, 1);
  EXPECT_EQ(midi.updates, 1);
  joystick1.result = 1;
  Frame();
  EXPECT_EQ(joystick2.updates, 1);
  keys->foreground = false;
  Frame();
  EXPECT_EQ(joystick1.updates, 2);
  EXPECT_EQ(midi.updates, 3);  // always
}

TEST_F(KeyboardTest, InTheBackgroundEverythingReadsReleasedAndAHeldKeyIsPushedOnReturn) {
  keys->held = {dik::kA};
  Frame();
  Frame();
  EXPECT_EQ(builtins::IsPushKey(Args(dik::kA)), 0);
  keys->foreground = false;
  // The failed update must itself store a released snapshot. That clears the press now, and it is
  // also why A counts as newly pushed once the focus is back.
  EXPECT_EQ(keyboard->Update(), 1);
  EXPECT_EQ(builtins::IsPressKey(Args(dik::kA)), 0);
  keys->foreground = true;
  EXPECT_EQ(keyboard->Update(), 0);
  EXPECT_EQ(builtins::IsPushKey(Args(dik::kA)), 1);
}

TEST_F(KeyboardTest, ATapBetweenSnapshotsIsDownInTheNextOnlyAndNeverWithoutTheFocus) {
  keys->held = {dik::kX};
  // X is both held and tapped, Z only tapped. Both are pushed in the first snapshot, but in the
  // second only X is still down.
  keys->tapped = {dik::kZ, dik::kX};
  Frame();
  EXPECT_EQ(builtins::IsPushKey(Args(dik::kZ)), 1) << "however short the tap";
  EXPECT_EQ(builtins::IsPressKey(Args(dik::kZ)), 1);
  EXPECT_EQ(builtins::IsPushKey(Args(dik::kX)), 1);
  Frame();
  EXPECT_EQ(builtins::IsPressKey(Args(dik::kZ)), 0) << "up in the snapshot after";
  EXPECT_EQ(builtins::IsPressKey(Args(dik::kX)), 1) << "a held key stays as it is";

  keys->tapped = {dik::kZ};
  keys->foreground = false;
  // The failing update has to discard the tap as well; if it stayed queued, Z would show as
  // pressed in the next good snapshot.
  EXPECT_EQ(keyboard->Update(), 1);
  EXPECT_EQ(builtins::IsPressKey(Args(dik::kZ)), 0);
  keys->foreground = true;
  Frame();
  EXPECT_EQ(builtins::IsPressKey(Args(dik::kZ)), 0) << "a tap in the background is forgotten";
}

TEST(SdlKeyboardPresses, TapsAreNotedOnceAndTheEnterOfAltEnterIsKeptOut) {
  SdlKeyboard k;
  uint8_t pressed[256] = {};
  // SDL's scancodes, which follow the USB usage numbers.
  const int z = 29, enter = 40, x = 27;
  k.OnKey(0, z, true, false, false);
  k.OnKey(0, z, false, false, false);
  k.OnKey(0, enter, true, true, false);  // Alt+Enter
  // This event no longer carries Alt, so the key must be remembered as kept out from the Alt+Enter
  // press until its release.
  k.OnKey(0, enter, true, false, true);  // its repeat after Alt went up
  k.OnKey(7, x, true, false, false);  // another window's
  k.TakePresses(pressed);
  EXPECT_EQ(pressed[dik::kZ], 0x80);
  EXPECT_EQ(pressed[dik::kReturn], 0);
  EXPECT_EQ(pressed[dik::kX], 0);
  // The same array still holds 0x80 for Z, so the 0 expected next also shows that TakePresses
  // overwrites old entries instead of only adding marks.
  k.TakePresses(pressed);
  EXPECT_EQ(pressed[dik::kZ], 0) << "taken once";
  k.OnKey(0, enter, false, false, false);
  k.OnKey(0, enter, true, false, false);
  k.TakePresses(pressed);
  EXPECT_EQ(pressed[dik::kReturn], 0x80) << "a plain Enter after the release counts";
}

TEST_F(KeyboardTest, SetUpFailuresAreLoggedAndLeaveEveryKeyReleased) {
  const std::pair<int, const char*> stages[] = {
      {1, "DirectInput::CoInitializeに失敗。OLE動作不良？"},
      {3, "DirectInputが初期化できない"},
      {7, "DirectInputの初期化CreateDeviceに失敗"},
      {9, "DirectInputの初期化SetCooperativeLevelに失敗"},
  };
  for (auto [stage, message] : stages) {
    auto backend = std::make_unique<FakeKeyboard>();
    backend->openResult = stage;
    // A is held on purpose: if a failed set-up still read the backend, the key would show as
    // pressed below.
    backend->held = {dik::kA};
    CKeyInput k(std::move(backend));
    EXPECT_EQ(k.Initialize(1), stage);
    EXPECT_EQ(LastError(), Sjis(message));
    EXPECT_EQ(k.Update(), 1);
    EXPECT_FALSE(k.IsPress(dik::kA));
  }
  // A keyboard that could not be acquired at first is acquired by the next update.
  auto backend = std::make_unique<FakeKeyboard>();
  backend->foreground = false;
  FakeKeyboard* raw = backend.get();
  CKeyInput k(std::move(backend));
  // A failed Acquire is not a set-up failure, so Initialize still answers 0.
  EXPECT_EQ(k.Initialize(1), 0);
  raw->foreground = true;
  raw->held = {dik::kA};
  EXPECT_EQ(k.Update(), 0);
  EXPECT_TRUE(k.IsPush(dik::kA));
}

TEST(ScancodeTable, NumericPadAndCursorKeysAreDistinctAndEveryCodeHasOneKey) {
  const auto& t = DikFromSdlScancode();
  EXPECT_EQ(t[96], dik::kNumpad8);  // SDL_SCANCODE_KP_8
  std::map<int, int> keysPerCode;
  // The index is SDL's scancode and the value the key code, with 0 for a scancode that has none.
  for (size_t s = 0; s < t.size(); ++s)
    if (t[s]) ++keysPerCode[t[s]];
  // Backslash and the non-US hash key sit in one place on every keyboard.
  for (auto [code, n] : keysPerCode) EXPECT_EQ(n, code == dik::kBackslash ? 2 : 1) << "code " << code;
  // The loop above sees only codes that occur in the table. Here a missing code is looked up as a
  // count of 0 and fails the check.
  for (int code : {dik::kUp, dik::kNumpad8, dik::kDown, dik::kNumpad2, dik::kLeft, dik::kNumpad4, dik::kRight,
                   dik::kNumpad6, dik::kReturn, dik::kNumpadEnter, dik::kSpace, dik::kEscape, dik::kKanji, dik::kYen})
    EXPECT_EQ(keysPerCode[code], 1) << "code " << code;
}

}  // namespace
}  // namespace tv
