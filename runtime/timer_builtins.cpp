// The frame rate and the game timers as scripts reach them. A timer index
// outside the pool is refused: the operation does nothing and reads 0.
#include "frame/fps_timer.h"
#include "frame/game_timer.h"
#include "language/script_args.h"
#include "runtime/core_builtins.h"
#include "runtime/engine_pools.h"

namespace tv::builtin {
namespace {

template <typename Operation>
int32_t OnTimer(int32_t* args, Operation operation) {
  if (CGameTimer* t = GameTimerAt(ScriptArgs(args).Int(0))) operation(*t);
  return 0;
}

}  // namespace

int32_t SetFPS(int32_t* args) {
  FrameTimer().Reset(static_cast<uint32_t>(ScriptArgs(args).Int(0)));
  return 0;
}
int32_t GetFPS(int32_t*) { return static_cast<int32_t>(FrameTimer().GetFPS()); }
int32_t GetRealFPS(int32_t*) { return static_cast<int32_t>(FrameTimer().GetRealFPS()); }

int32_t ResetTime(int32_t* args) {
  return OnTimer(args, [](CGameTimer& t) { t.Reset(); });
}
int32_t GetTime(int32_t* args) {
  const CGameTimer* t = GameTimerAt(ScriptArgs(args).Int(0));
  return t ? static_cast<int32_t>(t->Get()) : 0;
}
int32_t PauseTime(int32_t* args) {
  return OnTimer(args, [](CGameTimer& t) { t.Pause(); });
}
int32_t RestartTime(int32_t* args) {
  return OnTimer(args, [](CGameTimer& t) { t.Restart(); });
}
int32_t PauseTimeAll(int32_t*) {
  PauseAllGameTimers();
  return 0;
}
int32_t RestartTimeAll(int32_t*) {
  RestartAllGameTimers();
  return 0;
}

}  // namespace tv::builtin
