// Start-up to the first presented frame: the window system, the main
// window, the display and the keyboard brought up, one frame drawn, and all
// of it taken down again — what a player start costs before the game's own
// scripts. Runs under SDL's dummy video driver unless a display is asked for.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "frame/game_frame.h"
#include "frame/sdl_window_system.h"
#include "input/keyboard.h"
#include "input/sdl_keyboard.h"
#include "frame/direct_draw_display.h"

namespace {

tv::CGameFrame* g_frame = nullptr;

class CountingDisplay : public tv::DirectDrawDisplay {
 public:
  using DirectDrawDisplay::DirectDrawDisplay;
  void DrawFrame() override {
    DirectDrawDisplay::DrawFrame();
    ++frames;
  }
  int frames = 0;
};

void BM_StartToFirstFrame(benchmark::State& state) {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
  int presented = 0;
  for (auto _ : state) {
    tv::SdlWindowSystem windows;
    CountingDisplay display(windows);
    tv::CKeyInput keyboard(std::make_unique<tv::SdlKeyboard>());
    tv::FrameParts parts;
    parts.display = &display;
    parts.keyboard = &keyboard;
    tv::CGameFrame frame(windows, parts);
    display.SetWindowOptions(&frame.WindowOptions());
    g_frame = &frame;
    // The first pass starts the scenario and presents; the second ends it.
    static int steps;
    steps = 0;
    frame.Run("Z:\\bench\\player", [](tv::CGameFrame& f) {
      f.SetMultiInstance(true);
      f.SetScenario(+[](int32_t phase) {
        if (phase == 0 && ++steps == 2) g_frame->EndScenario();
      });
    });
    presented += display.frames;
  }
  state.counters["frames"] = benchmark::Counter(presented, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
