// A clock for pacing tests: every read costs a little time, sleeps take what
// they were asked for plus an overshoot the test sets; `sleeps` holds the
// ms each sleep had to go.
#pragma once

#include <vector>

#include "base/clock.h"

namespace tv::test {

class FakeClock final : public ClockSource {
 public:
  FakeClock() { SetClockSource(this); }
  ~FakeClock() override { SetClockSource(nullptr); }

  uint32_t Now() override {
    uint32_t ms = static_cast<uint32_t>(micros / 1000);
    micros += readCost;
    ++reads;
    return ms;
  }
  void Sleep(uint32_t ms) override {
    sleeps.push_back(ms);
    micros += uint64_t(ms) * 1000 + overshootMicros;
  }
  // Wakes the margin before the deadline, plus the overshoot.
  void SleepUntil(uint32_t deadline) override {
    const int32_t ahead = static_cast<int32_t>(deadline - Ms());
    sleeps.push_back(static_cast<uint32_t>(ahead));
    if (ahead <= 0) return;
    micros = (micros / 1000 + uint64_t(ahead)) * 1000 - kSleepUntilMarginMicros + overshootMicros;
  }
  void Advance(uint32_t ms) { micros += uint64_t(ms) * 1000; }
  uint32_t Ms() const { return static_cast<uint32_t>(micros / 1000); }

  uint64_t micros = 5'000'000;
  uint32_t readCost = 50;
  uint64_t overshootMicros = 0;
  std::vector<uint32_t> sleeps;
  uint64_t reads = 0;
};

}  // namespace tv::test
