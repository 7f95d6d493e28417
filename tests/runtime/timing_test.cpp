// Frame pacing and game timers against a fake clock.
#include <gtest/gtest.h>

#include <numeric>

#include "frame/fps_timer.h"
#include "frame/game_timer.h"
#include "tests/runtime/fake_clock.h"

namespace tv::test {
namespace {

// One frame at 60 per second, in ms scaled by 65536. The division drops its remainder (1092266 for
// 1092266.67), so sixty frames come to 999 whole ms and not 1000.
constexpr uint32_t kPeriod60 = 65536000u / 60;

// Whole ms due after k frames: the fractions carry from frame to frame.
uint32_t DueAfter(uint32_t k) { return static_cast<uint32_t>(uint64_t(k) * kPeriod60 / 65536); }

// The budgets are the differences between due times: 16, 33, 49, 66 give 16, 17, 16, 17. Frame 3
// is due at 49 because 3 * 1092266 falls just short of 50 * 65536.
TEST(FrameTimer, BudgetsAt60FramesPerSecondCarryTheFraction) {
  FakeClock clock;
  CFPSTimer timer(60);
  const uint32_t start = clock.Ms();
  clock.reads = 0;
  std::vector<uint32_t> budgets;
  uint32_t previous = start;
  for (uint32_t k = 1; k <= 60; ++k) {
    timer.WaitFrame();
    EXPECT_EQ(clock.Ms() - start, DueAfter(k)) << "frame " << k;
    budgets.push_back(clock.Ms() - previous);
    previous = clock.Ms();
  }
  EXPECT_EQ(std::vector<uint32_t>(budgets.begin(), budgets.begin() + 8), (std::vector<uint32_t>{16, 17, 16, 17, 17, 16, 17, 17}));
  EXPECT_EQ(std::accumulate(budgets.begin(), budgets.end(), 0u), 999u);
  // An idle frame sleeps to its deadline and busy-waits only the margin.
  ASSERT_EQ(clock.sleeps.size(), 60u);
  EXPECT_EQ(clock.sleeps[0], 16u);
  EXPECT_EQ(clock.sleeps[1], 17u);
  EXPECT_LT(clock.reads, 60u * 12) << "the busy-wait after a sleep is short";
}

TEST(FrameTimer, AnOverrunCarriesAtMostSevenMsOfDebt) {
  FakeClock clock;
  CFPSTimer timer(60);
  timer.WaitFrame();  // due at 16
  clock.Advance(30);
  const uint32_t late = clock.Ms();
  // This frame was due at 33 and the clock stands at 46, so it is 13 ms late. With the whole debt
  // carried, the next would come 3 ms after `late`; the cap of 7 makes that 9.
  timer.WaitFrame();  // 17 ms budget, 30 used: returns at once
  EXPECT_EQ(clock.Ms(), late);
  timer.WaitFrame();  // the next frame is due 7 ms early: 16 − 7 from `late`
  EXPECT_EQ(clock.Ms() - late, 16u - 7u);
}

// The first wait has nothing left of its 16 ms. The second gets 17 − 4 = 13 ms and so ends at 33,
// as it would have without the overrun.
TEST(FrameTimer, AShortOverrunIsPaidBackInFull) {
  FakeClock clock;
  CFPSTimer timer(60);
  const uint32_t start = clock.Ms();
  clock.Advance(20);  // 4 ms over the first budget of 16
  timer.WaitFrame();
  timer.WaitFrame();
  EXPECT_EQ(clock.Ms() - start, DueAfter(2)) << "the schedule is kept";
}

TEST(FrameTimer, AnOvershootingSleepTurnsToBusyWaitsForSixtyFrames) {
  FakeClock clock;
  CFPSTimer timer(60);
  clock.overshootMicros = 5000;
  timer.WaitFrame();
  ASSERT_EQ(clock.sleeps.size(), 1u);
  // Sleeps are exact again from here, yet the timer must go on avoiding them until its sixty
  // frames are used up.
  clock.overshootMicros = 0;
  for (int i = 0; i < 60; ++i) timer.WaitFrame();
  EXPECT_EQ(clock.sleeps.size(), 1u) << "no sleep while the busy-wait frames last";
  timer.WaitFrame();
  EXPECT_EQ(clock.sleeps.size(), 2u);
}

TEST(FrameTimer, RealRateIsZeroUntilSixteenFramesAndMeasuresWithoutPacing) {
  FakeClock clock;
  CFPSTimer timer(60);
  for (int i = 0; i < 15; ++i) {
    timer.WaitFrame();
    EXPECT_EQ(timer.GetRealFPS(), 0u) << "frame " << i + 1;
  }
  timer.WaitFrame();
  // Sixteen frame times enclose fifteen intervals: 15000 / (266 − 16) = 60.
  EXPECT_EQ(timer.GetRealFPS(), 15000u / (DueAfter(16) - DueAfter(1)));

  clock.readCost = 0;  // nothing busy-waits without pacing
  timer.Reset(0);
  EXPECT_EQ(timer.GetFPS(), 0u);
  EXPECT_EQ(timer.GetRealFPS(), 0u);
  clock.sleeps.clear();
  for (int i = 0; i < 20; ++i) {
    const uint32_t before = clock.Ms();
    timer.WaitFrame();
    EXPECT_EQ(clock.Ms(), before) << "no pacing";
    clock.Advance(10);
  }
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(timer.GetRealFPS(), 100u);
}

// The clock stands still, so the measured span is 0 ms and cannot be a divisor; the rate has to
// come out as 0 instead.
TEST(FrameTimer, RealRateOfFramesWithinOneMsIsZero) {
  FakeClock clock;
  clock.readCost = 0;
  CFPSTimer timer(0);
  for (int i = 0; i < 20; ++i) timer.WaitFrame();
  EXPECT_EQ(timer.GetRealFPS(), 0u);
}

TEST(FrameTimer, TheClockWrapsWithoutHarm) {
  FakeClock clock;
  clock.micros = (uint64_t(0xFFFFFFFFu) - 40) * 1000;  // wraps within the third frame
  CFPSTimer timer(60);
  const uint32_t start = clock.Ms();
  for (uint32_t k = 1; k <= 5; ++k) {
    timer.WaitFrame();
    // The start lies 40 ms below the largest 32-bit value, so frame 2 (33 ms) ends before the wrap
    // and frame 3 (49 ms) after it. Unsigned subtraction still gives the elapsed time.
    EXPECT_EQ(static_cast<uint32_t>(clock.Ms() - start), DueAfter(k));
  }
}

TEST(GameTimer, NestedPausesFreezeUntilTheLastRestart) {
  FakeClock clock;
  CGameTimer t;
  clock.Advance(100);
  t.Pause();
  t.Pause();
  clock.Advance(50);
  t.Restart();
  EXPECT_TRUE(t.IsPaused());
  EXPECT_EQ(t.Get(), 100u) << "frozen at the outermost pause";
  clock.Advance(50);
  t.Restart();
  EXPECT_FALSE(t.IsPaused());
  clock.Advance(10);
  EXPECT_EQ(t.Get(), 110u) << "the paused 100 ms do not count";
}

TEST(GameTimer, ARestartWithoutPauseKeepsItRunning) {
  FakeClock clock;
  CGameTimer t;
  // The unmatched restart takes the pause count below 0, which is why the next Pause does not stop
  // the timer.
  t.Restart();
  clock.Advance(20);
  EXPECT_EQ(t.Get(), 20u);
  t.Pause();  // only brings the count back to 0
  EXPECT_FALSE(t.IsPaused());
  clock.Advance(5);
  EXPECT_EQ(t.Get(), 25u);
  t.Reset();
  t.Pause();
  EXPECT_TRUE(t.IsPaused()) << "a reset clears the count";
}

TEST(GameTimer, PauseAllAndRestartAllKeepEveryTimerConsistent) {
  FakeClock clock;
  CGameTimer a, b;
  b.Pause();  // the script's own pause
  clock.Advance(10);
  PauseAllGameTimers();
  clock.Advance(1000);  // the application was inactive
  // Restarting all undoes one pause per timer: `a` runs again and counts 10 + 5 ms, while `b`
  // drops from two pauses to one and stays at 0.
  RestartAllGameTimers();
  clock.Advance(5);
  EXPECT_EQ(a.Get(), 15u);
  EXPECT_TRUE(b.IsPaused()) << "still under the script's pause";
  EXPECT_EQ(b.Get(), 0u);
  {
    CGameTimer gone;
  }
  PauseAllGameTimers();  // a destroyed timer has left the set
  RestartAllGameTimers();
}

}  // namespace
}  // namespace tv::test
