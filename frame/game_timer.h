// The game timers scripts start, read, pause and restart. Every timer that
// exists belongs to one process-wide set, so the frame can pause them all
// when the application loses activation.
#pragma once

#include <cstdint>

namespace tv {

class CGameTimer {
 public:
  CGameTimer();  // reset to Now
  ~CGameTimer();
  CGameTimer(const CGameTimer&) = delete;
  CGameTimer& operator=(const CGameTimer&) = delete;

  void Reset();
  uint32_t Get() const;  // ms since the zero point, paused time left out
  // Pauses nest: only the outermost pause freezes, only its restart resumes.
  void Pause();
  void Restart();
  bool IsPaused() const { return pauseCount_ > 0; }

 private:
  uint32_t start_ = 0;
  uint32_t pausedAt_ = 0;
  int32_t pauseCount_ = 0;
};

void PauseAllGameTimers();
void RestartAllGameTimers();

}  // namespace tv
