#include "frame/fps_timer.h"

#include "base/clock.h"

namespace tv {

void CFPSTimer::Reset(uint32_t fps) {
  last_ = Now();
  noSleepFrames_ = 0;
  count_ = 0;
  fps_ = fps;
  if (fps != 0) {
    period_ = 65536000u / fps;
    fraction_ = 0;
  }
}

void CFPSTimer::WaitFrame() {
  const uint32_t t = Now();
  stamps_[count_ % kRing] = t;
  if (++count_ == 2 * kRing) count_ = kRing;
  if (fps_ == 0) return;

  fraction_ = period_ + (fraction_ & 0xFFFFu);
  const uint32_t budget = fraction_ >> 16;
  const uint32_t used = t - last_;
  if (used >= budget) {
    last_ = used - budget >= kMaxDebt ? t - kMaxDebt : last_ + budget;
    return;
  }
  if (budget - used >= kMinSleep) {
    if (noSleepFrames_ > 0) {
      --noSleepFrames_;
    } else {
      // To the deadline itself, not a few ms short of it: the busy-wait
      // after the sleep is only what the clock's wake-up needs.
      SleepUntil(last_ + budget);
    }
  }
  if (Now() - last_ >= budget) {
    // The sleep overshot: busy-wait for a while instead.
    noSleepFrames_ = kNoSleepAfterOvershoot;
    ++noSleepStarts_;
    last_ += budget;
    return;
  }
  while (Now() - last_ < budget) {
  }
  last_ += budget;
}

uint32_t CFPSTimer::GetRealFPS() const {
  if (count_ < kRing) return 0;
  const uint32_t span = stamps_[(count_ - 1) % kRing] - stamps_[count_ % kRing];
  return span == 0 ? 0 : 15000u / span;
}

CFPSTimer& FrameTimer() {
  static CFPSTimer timer(60);
  return timer;
}

}  // namespace tv
