// The frame-rate timer that paces the message loop: it waits for the end of
// each frame and measures the rate the frames really came at.
#pragma once

#include <array>
#include <cstdint>

namespace tv {

class CFPSTimer {
 public:
  explicit CFPSTimer(uint32_t fps = 60) { Reset(fps); }

  // Starts over with a new target; 0 turns pacing off (measuring goes on).
  void Reset(uint32_t fps);
  // Waits until the current frame's time is used up.
  void WaitFrame();

  uint32_t GetFPS() const { return fps_; }
  // Frames per second over the last 15 frame intervals; 0 before 16 frames.
  uint32_t GetRealFPS() const;
  // How many times an overshot sleep started the busy-waiting frames.
  uint32_t NoSleepStarts() const { return noSleepStarts_; }

 private:
  static constexpr uint32_t kRing = 16;
  static constexpr uint32_t kMaxDebt = 7;      // ms of lateness carried into the next frame
  static constexpr uint32_t kMinSleep = 4;     // ms that must remain for a sleep
  static constexpr uint32_t kNoSleepAfterOvershoot = 60;

  uint32_t fps_ = 0;
  uint32_t period_ = 0;    // frame length in 1/65536 ms
  uint32_t last_ = 0;      // when the current frame was due to start
  uint32_t fraction_ = 0;  // low 16 bits: the fractional ms carried on
  uint32_t noSleepFrames_ = 0;
  std::array<uint32_t, kRing> stamps_{};
  uint32_t count_ = 0;     // 0…31, then within 16…31
  uint32_t noSleepStarts_ = 0;
};

// The frame's timer: the loop waits on it, SetFPS resets it.
CFPSTimer& FrameTimer();

}  // namespace tv
