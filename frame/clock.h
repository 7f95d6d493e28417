// The system's millisecond clock. The precise clock is used when the host
// timer ticks finer than 10 ms, else the coarse tick count; both are unsigned
// 32-bit and wrap, so every difference is taken modulo 2^32.
#pragma once

#include <cstdint>

namespace tv {

uint32_t Now();
void SleepMs(uint32_t ms);

// True when the precise clock was selected; the timer period in ms.
bool UsesPreciseClock();
uint32_t ClockPeriod();

// What Now and SleepMs read; tests install a fake to drive the frame pacing.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual uint32_t Now() = 0;
  virtual void Sleep(uint32_t ms) = 0;
};

// Null restores the system clock.
void SetClockSource(ClockSource* source);

}  // namespace tv
