// The system's millisecond clock. The precise clock is used when the host
// timer ticks finer than 10 ms, else the coarse tick count; both are unsigned
// 32-bit and wrap, so every difference is taken modulo 2^32.
#pragma once

#include <cstdint>

namespace tv {

uint32_t Now();
void SleepMs(uint32_t ms);
// Sleeps to an absolute point: until a fraction of a ms before Now() reads
// `deadline` (a value ahead of Now(), modulo 2^32), so a short busy-wait
// after it meets the deadline exactly. Returns at once when it has passed.
void SleepUntil(uint32_t deadline);

// True when the precise clock was selected; the timer period in ms.
bool UsesPreciseClock();
uint32_t ClockPeriod();

// What Now and SleepMs read; tests install a fake to drive the frame pacing.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual uint32_t Now() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual void SleepUntil(uint32_t deadline) {
    uint32_t left = deadline - Now();
    if (int32_t(left) > 1) Sleep(left - 1);
  }
};

// How long before the deadline SleepUntil wakes, in microseconds: what the
// busy-wait after it costs, against how late a wake-up may come.
constexpr uint32_t kSleepUntilMarginMicros = 250;

// Null restores the system clock.
void SetClockSource(ClockSource* source);

}  // namespace tv
