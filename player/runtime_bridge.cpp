/*
 * Passes calls both ways between the frame and the script runtime. The frame's side drives the
 * engine through the GameRuntime methods, while the runtime reaches the window and display through
 * the platform hooks, which are installed for exactly the bridge's lifetime. The bridge keeps
 * references only, so the frame and display must outlive it.
 */
#include "player/runtime_bridge.h"

#include "frame/fps_timer.h"
#include "frame/game_timer.h"
#include "player/runtime_parts.h"
#include "runtime/game_scenario.h"

namespace tv {

RuntimeBridge::RuntimeBridge(CGameFrame& frame, DirectDrawDisplay& display) : frame_(frame), display_(display) {
  InstallPlatformHooks(this);
}

RuntimeBridge::~RuntimeBridge() { InstallPlatformHooks(nullptr); }

int RuntimeBridge::RunInitialisationScript() {
  PlatformSettings& s = Settings();
  // What the start-up set before the script, as the script's keys see it.
  s.caption = frame_.Caption();
  // Cleared first, so that the value handed to the frame afterwards comes from this run of the
  // script. It is handed over even when the script returns an error.
  s.multiInstance = false;
  int r = RunInitializationScript();
  frame_.SetMultiInstance(s.multiInstance);
  return r;
}

void RuntimeBridge::CreateEngine() { CreateGameEngine(); }
int RuntimeBridge::LoadScript(std::string_view name) { return LoadGameScript(name); }
int RuntimeBridge::RunScript() { return StepGame(); }
void RuntimeBridge::DestroyEngine() { DestroyGameEngine(); }

// SetCaption reports success as 0, which becomes true here.
bool RuntimeBridge::SetWindowTitle(std::string_view caption) { return frame_.SetCaption(caption) == 0; }

void RuntimeBridge::MoveWindow(int32_t x, int32_t y) { frame_.SetWindowPosition(x, y); }

void RuntimeBridge::ScreenSize(int32_t& width, int32_t& height) {
  int w = 0, h = 0;
  frame_.Windows().DesktopSize(&w, &h);
  width = w;
  height = h;
}

void RuntimeBridge::SetUseFlip(bool on) { display_.Display().SetUseFlip(on); }

void RuntimeBridge::SetDisplay(int32_t windowed, int32_t width, int32_t height, int32_t bitsPerPixel) {
  display_.SetDisplay(windowed, width, height, bitsPerPixel);
}

// Puts back display state that would otherwise outlast the engine.
void RuntimeBridge::EngineEnded() {
  CDirectDraw& d = display_.Display();
  d.DisableBackupPlane();
  d.SetFillColor(0);
  d.SetBrightness(256);
}

void AddRuntimeParts(FrameParts& parts) {
  parts.waitFrame = [] { FrameTimer().WaitFrame(); };
  parts.pauseEnabled = [] { return Settings().pauseEnabled; };
  parts.pause.pauseTimers = PauseAllGameTimers;
  parts.pause.restartTimers = RestartAllGameTimers;
}

std::unique_ptr<GameRuntime> MakeGameRuntime(CGameFrame& frame, DirectDrawDisplay& display) {
  return std::make_unique<RuntimeBridge>(frame, display);
}

}  // namespace tv
