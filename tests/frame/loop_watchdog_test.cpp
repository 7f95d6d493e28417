// The watchdog against a loop that is free or busy in a script, with a
// short patience and the real signal handler.
#include "frame/loop_watchdog.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tv {
namespace {

using namespace std::chrono_literals;
// Most sleeps are multiples of this, so that they move with it: half of it ends before a stop is
// due, twice or three times it ends well after.
constexpr auto kPatience = 150ms;

// Stands in for the player's side of the watchdog and writes down which actions were called, in
// order. Actions arrive while the test thread sleeps, so the list is locked. The actions capture
// this, so a Recorder must outlive its watchdog; the tests declare it first for that reason.
struct Recorder {
  std::mutex m;
  std::vector<std::string> events;
  std::atomic<bool> userClosed{false};
  bool answer = true;
  void Note(std::string e) {
    std::lock_guard<std::mutex> g(m);
    events.push_back(std::move(e));
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> g(m);
    return events;
  }
  LoopWatchdog::Actions Actions() {
    LoopWatchdog::Actions a;
    a.postClose = [this](bool asked) { Note(asked ? "close" : "close unasked"); };
    // exchange reads and clears the flag in one step, so one close by the user is taken only once.
    a.takeUserClose = [this] { return userClosed.exchange(false); };
    a.confirmClose = [this] {
      Note("asked");
      return answer;
    };
    a.stopScript = [this] { Note("stop"); };
    return a;
  }
};

TEST(LoopWatchdog, ASignalTheFreeLoopTakesClosesWithoutStopping) {
  Recorder r;
  LoopWatchdog w(r.Actions(), kPatience);
  w.InstallSignalHandlers();
  raise(SIGTERM);
  // No script was entered, so even three times the patience must pass without a stop.
  std::this_thread::sleep_for(kPatience * 3);
  EXPECT_EQ(r.Events(), (std::vector<std::string>{"close unasked"}));
}

TEST(LoopWatchdog, ASignalTheBusyLoopDoesNotTakeStopsTheScript) {
  Recorder r;
  LoopWatchdog w(r.Actions(), kPatience);
  w.InstallSignalHandlers();
  w.EnterScript();
  raise(SIGINT);
  std::this_thread::sleep_for(kPatience / 2);
  EXPECT_EQ(r.Events(), (std::vector<std::string>{"close unasked"})) << "the patience has not run out";
  // Together with the first sleep this makes 75 + 300 = 375 ms, well past the 150 ms of patience.
  std::this_thread::sleep_for(kPatience * 2);
  w.LeaveScript();
  EXPECT_EQ(r.Events(), (std::vector<std::string>{"close unasked", "stop"}));
}

TEST(LoopWatchdog, TheSecondSignalEndsTheProcessAtOnce) {
  // The statement runs in a child process. Its patience of 10 s is longer than its sleep of 5 s,
  // so only the second signal can end it in time, with status 128 + 15 = 143 for SIGTERM.
  EXPECT_EXIT(
      {
        Recorder r;
        LoopWatchdog w(r.Actions(), 10s);
        w.InstallSignalHandlers();
        w.EnterScript();
        raise(SIGTERM);
        raise(SIGTERM);
        std::this_thread::sleep_for(5s);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST(LoopWatchdog, AUserCloseTheBusyLoopDoesNotTakeIsAskedFromOutside) {
  // After a yes the script is stopped first and the close is then posted as unasked, because the
  // user has already answered. After a no the script runs on and nothing is posted.
  struct Case {
    bool answer;
    std::vector<std::string> events;
  } cases[] = {
      {true, {"asked", "stop", "close unasked"}},
      {false, {"asked"}},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.answer = c.answer;
    LoopWatchdog w(r.Actions(), kPatience);
    w.EnterScript();
    r.userClosed = true;
    std::this_thread::sleep_for(700ms + kPatience * 2);
    EXPECT_EQ(r.Events(), c.events) << "answer " << c.answer;
    EXPECT_FALSE(r.userClosed) << "the close was taken out of the queue";
    w.LeaveScript();
  }
}

TEST(LoopWatchdog, ALoopBackInTimeGetsTheUserCloseAsUsual) {
  Recorder r;
  // The patience is longer than the 700 ms spent in the script, so the loop returns before the
  // question is due. The close taken out of the queue is then posted back as an asked one, so the
  // loop can put its own question.
  LoopWatchdog w(r.Actions(), 2s);
  w.EnterScript();
  r.userClosed = true;
  std::this_thread::sleep_for(700ms);
  ASSERT_FALSE(r.userClosed) << "a busy loop's close is taken out";
  w.LeaveScript();
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(r.Events(), (std::vector<std::string>{"close"}));
}

}  // namespace
}  // namespace tv
