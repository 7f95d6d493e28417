// The mouse-input object as the mouse layer makes it, fed with the main
// window's mouse messages, and the two mouse built-ins.
#include "input/mouse_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/pointer_source.h"
#include "graphics/mouse_input_hooks.h"
#include "input/device_builtins.h"
#include "language/script_memory.h"

namespace tv {
namespace {

constexpr WindowHandle kMain = 7;

class FixedPointer : public PointerSource {
 public:
  bool Position(int32_t* x, int32_t* y) override {
    *x = x_;
    *y = y_;
    return true;
  }
  void MoveTo(int32_t x, int32_t y) override { moves.push_back({x, y}); }
  int32_t x_ = 12, y_ = -3;
  std::vector<std::pair<int32_t, int32_t>> moves;
};

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallMouseInput([] { return kMain; });
    SetSharedPointer(&pointer);
    words = ScriptMemory::Instance().Allocate(32);
  }
  void TearDown() override {
    MouseInput().destroy();
    MouseInput() = {};
    SetSharedPointer(nullptr);
    ScriptMemory::Instance().Free(words);
  }
  void Send(uint32_t message, uint32_t wParam = 0, WindowHandle window = kMain) {
    bool answered = false;
    CallWindowHooks({window, message, wParam, PackPoint(3, 4)}, &answered);
    EXPECT_FALSE(answered);  // the message goes on to the others
  }
  // GetMouseInfo into three words that start as -1; its result.
  int32_t Info(int32_t* x, int32_t* y, int32_t* buttons) {
    Addr out = words + 16;
    for (int i = 0; i < 3; ++i) StoreWord(out + 4 * i, -1);
    for (int i = 0; i < 3; ++i) StoreWord(words + 4 * i, int32_t(out + 4 * i));
    int32_t r = builtins::GetMouseInfo(static_cast<int32_t*>(HostPtr(words)));
    *x = LoadWord(out);
    *y = LoadWord(out + 4);
    *buttons = LoadWord(out + 8);
    return r;
  }
  int32_t Buttons() {
    int32_t x, y, b;
    EXPECT_EQ(Info(&x, &y, &b), 0);
    return b;
  }

  FixedPointer pointer;
  Addr words = 0;
};

TEST_F(Mouse, WithoutTheObjectBothBuiltInsAnswerOneAndWriteNothing) {
  int32_t x, y, b;
  EXPECT_EQ(Info(&x, &y, &b), 1);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(b, -1);
  StoreWord(words, 5);
  StoreWord(words + 4, 6);
  EXPECT_EQ(builtins::SetMouseInfo(static_cast<int32_t*>(HostPtr(words))), 1);
  EXPECT_TRUE(pointer.moves.empty());
}

TEST_F(Mouse, TheFlagsFollowTheWindowsMessages) {
  MouseInput().create();
  CMouseInput* first = CurrentMouseInput();
  MouseInput().create();  // a second switch-on keeps the object
  EXPECT_EQ(CurrentMouseInput(), first);

  struct Step {
    uint32_t message, wParam;
    int32_t buttons;  // right 1, left 2, right double 4, left double 8
  };
  const Step steps[] = {
      {wm::kLButtonDown, 0, 2},
      {wm::kRButtonDown, 0, 3},
      {wm::kLButtonUp, 0, 1},
      {wm::kRButtonUp, 0, 0},
      {wm::kLButtonDblClk, 0, 8},
      {wm::kRButtonDblClk, 0, 12},
      {wm::kMouseMove, wm::kLButtonHeld, 2},  // a move clears both double-clicks
      {wm::kRButtonDblClk, 0, 6},
      {wm::kRButtonUp, 0, 2},                 // clears right down and right double
      {wm::kMouseMove, wm::kRButtonHeld, 1},  // and sets the down flags as held
      {wm::kLButtonDblClk, 0, 9},
      {wm::kLButtonUp, 0, 1},
      {wm::kMouseMove, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << s.message << " " << s.wParam);
    Send(s.message, s.wParam);
    EXPECT_EQ(Buttons(), s.buttons);
  }
  Send(wm::kLButtonDown, 0, kMain + 1);  // another window's message
  EXPECT_EQ(Buttons(), 0);

  int32_t x, y, b;
  EXPECT_EQ(Info(&x, &y, &b), 0);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, -3);  // above the client area
  StoreWord(words, 5);
  StoreWord(words + 4, 6);
  EXPECT_EQ(builtins::SetMouseInfo(static_cast<int32_t*>(HostPtr(words))), 0);
  EXPECT_EQ(pointer.moves, (std::vector<std::pair<int32_t, int32_t>>{{5, 6}}));

  // Switching the layer off drops the flags.
  Send(wm::kLButtonDown);
  MouseInput().destroy();
  EXPECT_EQ(CurrentMouseInput(), nullptr);
  EXPECT_EQ(Info(&x, &y, &b), 1);
  MouseInput().create();
  EXPECT_EQ(Buttons(), 0);
}

TEST_F(Mouse, OutputsThatCannotBeWrittenAreLeftOut) {
  MouseInput().create();
  Send(wm::kLButtonDown);
  Addr out = words + 16;
  StoreWord(out, -1);
  StoreWord(words, 0);         // x: a null pointer
  StoreWord(words + 4, 0x10);  // y: below script memory
  StoreWord(words + 8, int32_t(out));
  EXPECT_EQ(builtins::GetMouseInfo(static_cast<int32_t*>(HostPtr(words))), 0);
  EXPECT_EQ(LoadWord(out), 2);
}

}  // namespace
}  // namespace tv
