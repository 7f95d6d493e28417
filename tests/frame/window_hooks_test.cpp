/*
 * Checks the list of window hooks: the hooks of a message's window are asked in the order they
 * registered, up to the first answer that is not 0. Each test hook adds its name to one global
 * list, which shows who was asked and when, and which every test that uses it clears first.
 */
#include "frame/window_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

std::vector<std::string> calls;

class Hook : public CWindowHook {
 public:
  Hook(std::string name, int32_t answer) : name_(std::move(name)), answer_(answer) {}
  // Runs inside OnMessage, so a test can change the hook list in the middle of a walk.
  std::function<void()> during;
  int32_t OnMessage(WindowHandle, uint32_t, uint32_t, int32_t) override {
    calls.push_back(name_);
    if (during) during();
    return answer_;
  }

 private:
  std::string name_;
  int32_t answer_;
};

int32_t Send(WindowHandle w, bool* answered) { return CallWindowHooks({w, wm::kPaint, 0, 0}, answered); }

TEST(WindowHooks, AskedInRegistrationOrderUntilOneAnswers) {
  calls.clear();
  Hook display("display", 0), frame("frame", 5), late("late", 9), other("other", 3);
  display.RegisterHook(1);
  frame.RegisterHook(1);
  late.RegisterHook(1);
  other.RegisterHook(2);
  bool answered = false;
  // display answers 0 and passes the message on, frame answers 5 and ends the walk. late is
  // therefore not asked, and other belongs to window 2.
  EXPECT_EQ(Send(1, &answered), 5);
  EXPECT_TRUE(answered);
  EXPECT_EQ(calls, (std::vector<std::string>{"display", "frame"}));
  EXPECT_EQ(display.HookedWindow(), 1u);

  calls.clear();
  frame.UnregisterHook();
  display.UnregisterHook();
  late.UnregisterHook();
  // other is still registered, but for window 2. answered is still true from the first call, so
  // the call itself has to set it to false.
  EXPECT_EQ(Send(1, &answered), 0);
  EXPECT_FALSE(answered);
  EXPECT_TRUE(calls.empty());
}

TEST(WindowHooks, AHookMayLeaveTheListWhileItIsWalked) {
  calls.clear();
  {
    Hook first("first", 0), second("second", 0), third("third", 0);
    first.RegisterHook(4);
    second.RegisterHook(4);
    third.RegisterHook(4);
    // The first hook takes the second one out (as closing terminates the display).
    first.during = [&] { second.UnregisterHook(); };
    bool answered = false;
    Send(4, &answered);
    // second was registered when the walk began and is skipped all the same, and its removal does
    // not make the walk miss third.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(WindowHookCount(), 2);
  }
  EXPECT_EQ(WindowHookCount(), 0);  // destroyed hooks leave the list
}

}  // namespace
}  // namespace tv
