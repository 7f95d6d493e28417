// The SDK table's game-timer entries: timers plug-ins make for themselves.
#include <memory>

#include "frame/game_timer.h"
#include "runtime/sdk_objects.h"
#include "runtime/sdk_record.h"

namespace tv {
namespace {

// Keeps plug-in timers in one function-local registry, built on first use. NewTimer hands out a
// 32-bit address, and the method entries look that address up again on each call, so one that Find
// does not know changes nothing and returns 0.
SdkObjects<CGameTimer>& Timers() {
  static SdkObjects<CGameTimer> timers;
  return timers;
}

// Declares `t` and may return from the enclosing function, so it needs a parameter named `object`.
#define TIMER_OR(result)                      \
  CGameTimer* t = Timers().Find(object);      \
  if (t == nullptr) return result

int32_t Reset(Addr object) {
  TIMER_OR(0);
  t->Reset();
  return 0;
}
int32_t Get(Addr object) {
  TIMER_OR(0);
  return static_cast<int32_t>(t->Get());
}
int32_t Pause(Addr object) {
  TIMER_OR(0);
  t->Pause();
  return 0;
}
int32_t Restart(Addr object) {
  TIMER_OR(0);
  t->Restart();
  return 0;
}
uint32_t NewTimer() { return Timers().Add(std::make_unique<CGameTimer>(), 16); }
int32_t DeleteTimer(Addr timer) {
  Timers().Remove(timer);
  return 0;
}

}  // namespace

void AddTimerEntries(SdkTableWriter& t) {
  t.Method(TV_SDK_TIMER_RESET, Reset);
  t.Method(TV_SDK_TIMER_GET, Get);
  t.Method(TV_SDK_TIMER_PAUSE, Pause);
  t.Method(TV_SDK_TIMER_RESTART, Restart);
  t.Plain(TV_SDK_NEW_TIMER, NewTimer);
  t.Plain(TV_SDK_DELETE_TIMER, DeleteTimer);
}

}  // namespace tv
