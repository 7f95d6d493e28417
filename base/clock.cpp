/*
 * Forwards the free functions to the installed ClockSource, by default a SystemClock over the
 * POSIX clocks. The choice between the fine and the coarse clock is made once and shared by Now(),
 * UsesPreciseClock() and ClockPeriod(). The last two describe the system clock even while another
 * source is installed.
 */
#include "base/clock.h"

#include <time.h>

#include <cerrno>

namespace tv {
namespace {

struct Selection {
  clockid_t id;
  uint32_t period;
};

// Made once per process, on first use.
const Selection& Selected() {
  static const Selection selection = [] {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) == 0 && res.tv_sec == 0 && res.tv_nsec < 10'000'000) {
      // Rounds up to whole ms: 1 ns gives 1, 4,000,000 ns gives 4.
      uint32_t period = static_cast<uint32_t>((res.tv_nsec + 999'999) / 1'000'000);
      return Selection{CLOCK_MONOTONIC, period == 0 ? 1u : period};
    }
    return Selection{CLOCK_MONOTONIC_COARSE, 1u};
  }();
  return selection;
}

class SystemClock final : public ClockSource {
 public:
  uint32_t Now() override {
    timespec t{};
    clock_gettime(Selected().id, &t);
    // Computed in 64 bits and then cut, so it wraps cleanly: 5,000,000 s reads as 705,032,704.
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1'000'000u);
  }
  void Sleep(uint32_t ms) override {
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    // An interrupted nanosleep writes the remaining time back into t, so the retry sleeps only the
    // rest.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
  }
  void SleepUntil(uint32_t deadline) override {
    // The deadline as an absolute time of the monotonic clock: the start of
    // the ms that Now() will read as `deadline`, less the margin.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const int64_t nowNs = int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    const int32_t aheadMs = static_cast<int32_t>(deadline - Now());
    if (aheadMs <= 0) return;
    // At 5000.7 ms with 10 ms ahead, this wakes at 5009.75 ms.
    const int64_t wakeNs = (nowNs / 1'000'000 + aheadMs) * 1'000'000 - int64_t(kSleepUntilMarginMicros) * 1000;
    if (wakeNs <= nowNs) return;
    timespec wake{static_cast<time_t>(wakeNs / 1'000'000'000), static_cast<long>(wakeNs % 1'000'000'000)};
    // The wake time is absolute, so a retry after a signal adds no drift.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
  }
};

SystemClock gSystem;
ClockSource* gSource = &gSystem;

}  // namespace

uint32_t Now() { return gSource->Now(); }
void SleepMs(uint32_t ms) { gSource->Sleep(ms); }
void SleepUntil(uint32_t deadline) { gSource->SleepUntil(deadline); }

bool UsesPreciseClock() { return Selected().id == CLOCK_MONOTONIC; }
uint32_t ClockPeriod() { return Selected().period; }

void SetClockSource(ClockSource* source) { gSource = source != nullptr ? source : &gSystem; }

}  // namespace tv
