#include "frame/game_timer.h"

#include <set>

#include "base/clock.h"

namespace tv {
namespace {

std::set<CGameTimer*>& Timers() {
  static std::set<CGameTimer*> timers;
  return timers;
}

}  // namespace

CGameTimer::CGameTimer() {
  Reset();
  Timers().insert(this);
}

CGameTimer::~CGameTimer() { Timers().erase(this); }

void CGameTimer::Reset() {
  start_ = Now();
  pauseCount_ = 0;
}

uint32_t CGameTimer::Get() const { return (pauseCount_ > 0 ? pausedAt_ : Now()) - start_; }

void CGameTimer::Pause() {
  if (pauseCount_++ == 0) pausedAt_ = Now();
}

void CGameTimer::Restart() {
  if (pauseCount_-- == 1) start_ += Now() - pausedAt_;
}

void PauseAllGameTimers() {
  for (CGameTimer* t : Timers()) t->Pause();
}

void RestartAllGameTimers() {
  for (CGameTimer* t : Timers()) t->Restart();
}

}  // namespace tv
