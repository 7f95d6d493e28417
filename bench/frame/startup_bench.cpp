// Start-up to the first presented frame: the window system, the main
// window, the display and the keyboard brought up, one frame drawn, and all
// of it taken down again — what a player start costs before the game's own
// scripts. Runs under SDL's dummy video driver unless a display is asked for.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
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

// The whole program: the player started in a game folder whose start script
// gives one frame and ends, until the process has exited (start-up, both
// scripts compiled, one frame presented, shut down).
void BM_PlayerOneFrameGame(benchmark::State& state) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tv-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "script");
  std::ofstream(dir / "script" / "gameinit.c") << "void main()\r\n{\r\n\tSetFPS(0);\r\n}\r\n";
  std::ofstream(dir / "script" / "gamestart.c") << "void main()\r\n{\r\n\thalt;\r\n}\r\n";
  std::string player = TV_PLAYER_PATH, folder = dir.string();
  char* argv[] = {player.data(), folder.data(), nullptr};
  std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("the player could not be started");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the player did not end normally");
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayerOneFrameGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
