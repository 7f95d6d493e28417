// One finished frame at 640 x 480: the display's DrawFrame with SDL's
// presentation (dummy video driver: a software renderer), per depth, with
// the brightness pass off (256) and on (128), in full screen (scaled to the
// desktop) and, for the desktop's depth, in a window (1:1).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "frame/game_window.h"
#include "frame/sdl_display_device.h"
#include "frame/sdl_window_system.h"
#include "graphics/display.h"

namespace {

void BM_DrawFrame(benchmark::State& state) {
  const int depth = int(state.range(0));
  const int brightness = int(state.range(1));
  // 8 and 16 bits exist only as full-screen modes; 32 is also the desktop's.
  const bool fullScreen = state.range(2) != 0;
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
  tv::SdlWindowSystem windows;
  tv::CGameWindow options;
  tv::WindowHandle window = options.Create(windows, "bench", fullScreen, 640, 480);
  tv::SdlDisplayDevice device(windows);
  device.SetWindow(window);
  tv::CDirectDraw display;
  display.SetPlatform(&device);
  tv::CDirectDraw::SetCurrent(&display);
  display.SetDisplay(fullScreen ? 0 : 1, 640, 480, depth);
  if (window == 0 || display.Initialize(0) != 0 || display.GetDepth() != depth) {
    state.SkipWithError("no display of that depth");
    return;
  }
  display.SetFillColorRGB(0x204080);
  display.ClearSecondary();
  display.SetBrightness(brightness);
  for (auto _ : state) display.DrawFrame();
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  display.Terminate();
  tv::CDirectDraw::SetCurrent(nullptr);
  device.SetWindow(0);
  windows.DestroyWindow(window);
}
BENCHMARK(BM_DrawFrame)
    ->ArgNames({"depth", "brightness", "fullscreen"})
    ->ArgsProduct({{8, 16, 32}, {256, 128}, {1}})
    ->ArgsProduct({{32}, {256, 128}, {0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
