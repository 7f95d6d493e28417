// Joysticks through SDL's virtual joysticks, which exist only in this
// process. A keyboard stand-in has the focus, since KeyInput updates the
// joysticks only after a keyboard snapshot succeeded.
#include "input/joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "input/device_builtins.h"
#include "input/input_devices.h"
#include "input/keyboard.h"
#include "input/keyboard_builtins.h"
#include "language/script_memory.h"
#include "player/script_placed.h"
#include "tests/support/virtual_joystick.h"

namespace tv {
namespace {

class FocusedKeyboard : public KeyboardBackend {
 public:
  int Open(WindowHandle) override { return 0; }
  void Close() override {}
  bool Acquire() override { return true; }
  void Unacquire() override {}
  ReadResult Read(uint8_t state[256]) override {
    std::memset(state, 0, 256);
    return ReadResult::Ok;
  }
};

// Key codes of the joystick table.
constexpr int kUp = 0, kDown = 1, kLeft = 2, kRight = 3;
constexpr int Button(int n) { return 3 + n; }  // button n, counted from 1

class Joysticks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    keyboard.Initialize(1);
    Input() = {&keyboard, &a, &b, nullptr};
    args = ScriptMemory::Instance().Allocate(16);
  }
  void TearDown() override {
    Input() = {};
    a.Terminate();
    b.Terminate();
    for (SDL_Joystick* h : handles) SDL_JoystickClose(h);
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    ScriptMemory::Instance().Free(args);
  }

  // A virtual stick with two axes and 32 buttons; its device index.
  int Attach(int hats = 0) {
    int index = test::AttachVirtualJoystick(hats);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index;
  }
  // Opened after the device objects took their sticks (an open stick is
  // held, and the objects pass over held ones).
  SDL_Joystick* Handle(int index) {
    SDL_Joystick* h = SDL_JoystickOpen(index);
    EXPECT_NE(h, nullptr);
    handles.push_back(h);
    return h;
  }
  void SetAxes(SDL_Joystick* h, int x, int y) {
    SDL_JoystickSetVirtualAxis(h, 0, Sint16(x));
    SDL_JoystickSetVirtualAxis(h, 1, Sint16(y));
    SDL_JoystickUpdate();
  }
  void SetButton(SDL_Joystick* h, int n, bool down) {
    SDL_JoystickSetVirtualButton(h, n - 1, down ? 1 : 0);
    SDL_JoystickUpdate();
  }
  void Frame() {
    builtins::KeyInput(nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  int32_t Call(int32_t (*f)(int32_t*), int32_t arg) {
    StoreWord(args, arg);
    return f(static_cast<int32_t*>(HostPtr(args)));
  }

  CKeyInput keyboard{std::make_unique<FocusedKeyboard>()};
  CJoyStick a{2}, b{1};
  std::vector<SDL_Joystick*> handles;
  Addr args = 0;
};

TEST_F(Joysticks, NoJoystickAtAllIsResultOneAndReadsReleased) {
  EXPECT_EQ(a.Initialize(1), 1);
  EXPECT_FALSE(a.Valid());
  EXPECT_EQ(a.Update(), 1);
  Frame();
  EXPECT_EQ(Call(builtins::IsPressJoyKey, kUp), 0);
}

TEST_F(Joysticks, DirectionsComeFromTheOuterThirdsOfEachAxis) {
  Attach();
  ASSERT_EQ(a.Initialize(1), 0);
  EXPECT_EQ(a.XLow(), 21845u);
  EXPECT_EQ(a.XHigh(), 43690u);
  EXPECT_EQ(a.YLow(), 21845u);
  EXPECT_EQ(a.YHigh(), 43690u);
  SDL_Joystick* h = Handle(0);
  // SDL's -32768..32767 read +32768: below 21845 is low, above 43690 high.
  struct Case {
    int x, y;
    std::vector<int> down;
  };
  const Case cases[] = {
      {0, 0, {}},
      {-10923, -10923, {}},  // exactly on the lower borders
      {10922, 10922, {}},    // exactly on the upper borders
      {-10924, 0, {kLeft}},
      {10923, 0, {kRight}},
      {0, -10924, {kUp}},
      {0, 10923, {kDown}},
      {-32768, 32767, {kDown, kLeft}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SetAxes(h, c.x, c.y);
    Frame();
    std::vector<int> down;
    for (int k : {kUp, kDown, kLeft, kRight}) {
      if (Call(builtins::IsPressJoyKey, k)) down.push_back(k);
    }
    EXPECT_EQ(down, c.down);
  }
  // Joystick 1 answers the keyboard's direction queries too.
  SetAxes(h, 0, -32768);
  Frame();
  EXPECT_EQ(builtins::IsPressUpKey(nullptr), 1);
  EXPECT_EQ(builtins::IsPressEscKey(nullptr), 0);
}

TEST_F(Joysticks, AHatSwitchSteersLikeTheAxes) {
  Attach(1);
  ASSERT_EQ(a.Initialize(1), 0);
  SDL_Joystick* h = Handle(0);
  SDL_JoystickSetVirtualHat(h, 0, SDL_HAT_LEFTUP);
  SDL_JoystickUpdate();
  Frame();
  EXPECT_EQ(builtins::IsPushUpKey(nullptr), 1);
  EXPECT_EQ(builtins::IsPushLeftKey(nullptr), 1);
  EXPECT_EQ(builtins::IsPressRightKey(nullptr) + builtins::IsPressDownKey(nullptr), 0);
  SDL_JoystickSetVirtualHat(h, 0, SDL_HAT_CENTERED);
  SetAxes(h, 32767, 0);
  Frame();
  EXPECT_EQ(builtins::IsPressUpKey(nullptr) + builtins::IsPressLeftKey(nullptr), 0);
  EXPECT_EQ(builtins::IsPressRightKey(nullptr), 1);
}

TEST_F(Joysticks, TheButtonCountChoosesTheQueryAndIsClipped) {
  Attach();
  ASSERT_EQ(a.Initialize(1), 0);
  SDL_Joystick* h = Handle(0);
  Call(builtins::SetJoyButtonMax, 0);  // no press is noted before the first case
  for (int n : {1, 2, 3, 5, 8, 9, 32}) SDL_JoystickSetVirtualButton(h, n - 1, 1);
  SDL_JoystickUpdate();
  struct Case {
    int count;
    std::vector<int> visible;  // buttons among those held
  };
  const Case cases[] = {
      {-1, {}}, {0, {}}, {2, {1, 2}}, {4, {1, 2, 3}}, {8, {1, 2, 3, 5, 8}}, {32, {1, 2, 3, 5, 8, 9, 32}}, {99, {1, 2, 3, 5, 8, 9, 32}},
  };
  // Rising counts: entries a smaller count left unwritten were never written.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(Call(builtins::SetJoyButtonMax, c.count), 0);
    EXPECT_EQ(a.ButtonCount(), std::clamp(c.count, 0, 32));
    Frame();
    std::vector<int> visible;
    for (int n = 1; n <= 32; ++n) {
      if (Call(builtins::IsPressJoyKey, Button(n))) visible.push_back(n);
    }
    EXPECT_EQ(visible, c.visible);
  }
  // Button 1 is space, button 2 return, for the keyboard's queries.
  EXPECT_EQ(builtins::IsPressSpaceKey(nullptr), 1);
  EXPECT_EQ(builtins::IsPressReturnKey(nullptr), 1);
  // Initialize sets the count back to 2.
  SDL_JoystickClose(h);
  handles.clear();
  ASSERT_EQ(a.Initialize(1), 0);
  EXPECT_EQ(a.ButtonCount(), 2);
}

TEST_F(Joysticks, SelectorsWithOneAndTwoSticksAndTheCurrentJoystick) {
  Attach();
  ASSERT_EQ(a.Initialize(1), 0);
  EXPECT_EQ(a.Id(), 0);
  EXPECT_EQ(b.Initialize(1), 2);  // no second stick
  EXPECT_FALSE(b.Valid());
  EXPECT_EQ(Call(builtins::SelectJoyStick, 1), 0);
  EXPECT_EQ(Call(builtins::IsPressJoyKey, kUp), 0);

  Attach();
  a.Initialize(1);
  ASSERT_EQ(b.Initialize(1), 0);
  EXPECT_EQ(b.Id(), 1);
  SDL_Joystick* second = Handle(1);
  SetButton(second, 1, true);
  Frame();
  EXPECT_EQ(Call(builtins::SelectJoyStick, 0), 0);
  EXPECT_EQ(Call(builtins::IsPressJoyKey, Button(1)), 0);
  Call(builtins::SelectJoyStick, 1);
  EXPECT_EQ(Call(builtins::IsPressJoyKey, Button(1)), 1);
  EXPECT_EQ(builtins::IsPressSpaceKey(nullptr), 0);  // the keyboard's queries read joystick 1 only

  // A number other than 0 or 1 addresses none.
  Call(builtins::SelectJoyStick, 5);
  EXPECT_EQ(Call(builtins::IsPushJoyKey, Button(1)), -1);
  EXPECT_EQ(Call(builtins::IsPressJoyKey, Button(1)), -1);
  EXPECT_EQ(Call(builtins::SetJoyButtonMax, 8), -1);
  Call(builtins::SelectJoyStick, 0);
  for (int code : {-1, 256, 100000}) EXPECT_EQ(Call(builtins::IsPressJoyKey, code), 0) << code;

  CJoyStick first{0};
  ASSERT_EQ(first.Initialize(1), 2);  // stick 0 is held by joystick 1
  a.Terminate();
  ASSERT_EQ(first.Initialize(1), 0);
  EXPECT_EQ(first.Id(), 0);
}

TEST_F(Joysticks, PushIsTheFirstSnapshotDownAndAShortPressIsNotLost) {
  Attach();
  ASSERT_EQ(a.Initialize(1), 0);
  SDL_Joystick* h = Handle(0);
  SetButton(h, 1, true);
  Frame();
  EXPECT_EQ(Call(builtins::IsPushJoyKey, Button(1)), 1);
  Frame();
  EXPECT_EQ(Call(builtins::IsPushJoyKey, Button(1)), 0);
  EXPECT_EQ(Call(builtins::IsPressJoyKey, Button(1)), 1);
  SetButton(h, 1, false);
  Frame();
  EXPECT_EQ(Call(builtins::IsPressJoyKey, Button(1)), 0);

  // Pressed and released between two snapshots: down in the next one only.
  SetButton(h, 2, true);
  SetButton(h, 2, false);
  Frame();
  EXPECT_EQ(Call(builtins::IsPushJoyKey, Button(2)), 1);
  EXPECT_EQ(builtins::IsPushReturnKey(nullptr), 1);
  Frame();
  EXPECT_EQ(Call(builtins::IsPressJoyKey, Button(2)), 0);

  // A button beyond the count is not noted either; axes are not latched.
  SetButton(h, 3, true);
  SetButton(h, 3, false);
  SetAxes(h, -32768, 0);
  SetAxes(h, 0, 0);
  Frame();
  EXPECT_EQ(Call(builtins::IsPressJoyKey, Button(3)), 0);
  EXPECT_EQ(Call(builtins::IsPressJoyKey, kLeft), 0);
}

TEST_F(Joysticks, AShortPressWhileTheWindowHasNoFocusIsNotNoted) {
  Attach();
  ASSERT_EQ(a.Initialize(1), 0);
  SDL_Joystick* h = Handle(0);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  SDL_Window* w = SDL_CreateWindow("unfocused", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(w, nullptr);
  SetButton(h, 1, true);
  SetButton(h, 1, false);
  Frame();
  EXPECT_EQ(Call(builtins::IsPushJoyKey, Button(1)), 0);
  SetButton(h, 1, true);  // the state itself is still read
  Frame();
  EXPECT_EQ(Call(builtins::IsPushJoyKey, Button(1)), 1);
  SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(Joysticks, PlacedInScriptMemoryTheyHaveTheAddressPlugInsAreHanded) {
  Attach();
  ScriptPlaced<CJoyStick> placed(2);
  ASSERT_EQ(placed->Initialize(1), 0);
  EXPECT_NE(placed.Address(), 0u);
  EXPECT_EQ(DeviceAddress(placed.get()), placed.Address());
  EXPECT_TRUE(ScriptMemory::Instance().IsWritable(placed.Address(), sizeof(CJoyStick)));
  EXPECT_EQ(DeviceAddress(&a), 0u);  // on the heap of this test
  EXPECT_EQ(DeviceAddress(nullptr), 0u);
}

TEST_F(Joysticks, AStickRemovedMidGameReadsReleasedAndOneBroughtBackIsTakenUp) {
  Attach();
  Attach();
  ASSERT_EQ(a.Initialize(1), 0);
  ASSERT_EQ(b.Initialize(1), 0);
  Call(builtins::SetJoyButtonMax, 6);
  SDL_Joystick* h = Handle(0);
  SDL_Joystick* second = Handle(1);
  SetButton(h, 6, true);
  SetButton(second, 1, true);
  Frame();
  ASSERT_EQ(Call(builtins::IsPressJoyKey, Button(6)), 1);

  handles = {second};
  SDL_JoystickClose(h);
  SDL_JoystickDetachVirtual(0);
  EXPECT_EQ(a.Update(), 2);
  EXPECT_EQ(Call(builtins::IsPressJoyKey, Button(6)), 0);
  EXPECT_EQ(Call(builtins::IsPushJoyKey, Button(6)), 0);
  // Joystick 1 failing keeps joystick 2 from its snapshot; it is not taken over.
  SetButton(second, 1, false);
  Frame();
  Call(builtins::SelectJoyStick, 1);
  EXPECT_EQ(Call(builtins::IsPressJoyKey, Button(1)), 1);
  Call(builtins::SelectJoyStick, 0);

  // Plugged in again: joystick 1 takes it up, keeping the game's count.
  int index = Attach();
  SDL_Joystick* back = nullptr;
  EXPECT_EQ(a.Update(), 0);
  back = Handle(index);
  SetButton(back, 6, true);
  Frame();
  EXPECT_EQ(a.ButtonCount(), 6);
  EXPECT_EQ(Call(builtins::IsPushJoyKey, Button(6)), 1);
}

}  // namespace
}  // namespace tv
