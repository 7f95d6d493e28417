#include "tools/tvc/engine_run.h"

#include <cstdio>
#include <cstdlib>

#include "frame/direct_draw_display.h"
#include "frame/game_window.h"
#include "frame/message_box.h"
#include "frame/sdl_window_system.h"
#include "runtime/script_engine.h"

namespace tv {

EngineRunOutcome RunThroughEngine(std::string_view file, const EngineRunOptions& options) {
  EngineRunOutcome out;
  // Headless, but with a display as the player has one, so that pictures
  // load into planes and drawing works.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlWindowSystem windows;
  DirectDrawDisplay display(windows);
  CGameWindow windowOptions;
  display.SetWindowOptions(&windowOptions);
  display.SetDisplay(1, 640, 480, 8);
  WindowHandle window = display.CreateMainWindow("tvc");
  if (window == 0 || display.Initialize(window) != 0) std::fputs("tvc: no display: pictures will not load\n", stderr);

  // Every failure box of the engine (load, nesting, faults) fails the run.
  SetMessageBoxHandler([&out](std::string_view caption, std::string_view text, MessageBoxKind kind) {
    if (kind == MessageBoxKind::Error) out.failed = true;
    return HeadlessMessageBox(caption, text, kind);
  });
  {
    CScriptEngine engine(options.engine);
    engine.SetCodeBufferSize(options.bufferSize);
    engine.SetListing(options.listing);
    out.load = engine.LoadScript(file, true);
    while (out.load == 0 && out.frames < options.frames) {
      ++out.frames;
      if (engine.RunScript() == 0) {
        out.ended = true;
        out.faulted = engine.LastFault().kind != FaultKind::None;
        break;
      }
    }
  }
  SetMessageBoxHandler(nullptr);
  if (window != 0) display.Terminate();
  return out;
}

}  // namespace tv
