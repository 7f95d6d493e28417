// player: runs the game in the current directory, or in DIR.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "files/paths.h"
#include "frame/direct_draw_display.h"
#include "frame/game_frame.h"
#include "frame/game_start.h"
#include "frame/message_box.h"
#include "frame/sdl_window_system.h"
#include "input/input_devices.h"
#include "input/keyboard.h"
#include "input/sdl_keyboard.h"
#include "player/no_runtime.h"

namespace {

// The single-instance guard is named after the program as the game's own
// copy would be: one installed player runs many games, each of them once.
std::string ProgramPathForGame() { return tv::GetCurrentDirectory() + "player"; }

// 60 frames a second until the frame-rate timer is wired in.
class SteadyPace {
 public:
  void Wait() {
    next_ += std::chrono::microseconds(16667);
    auto now = std::chrono::steady_clock::now();
    if (next_ < now) next_ = now;
    std::this_thread::sleep_until(next_);
  }

 private:
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    std::fprintf(stderr, "usage: player [GAME-FOLDER]\n");
    return argc == 2 ? 0 : 2;
  }
  if (argc == 2 && chdir(argv[1]) != 0) {
    std::fprintf(stderr, "player: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }

  tv::SdlWindowSystem windows;
  tv::DirectDrawDisplay display(windows);
  tv::CKeyInput keyboard(std::make_unique<tv::SdlKeyboard>());
  SteadyPace pace;

  tv::FrameParts parts;
  parts.display = &display;
  parts.keyboard = &keyboard;
  parts.waitFrame = [&pace] { pace.Wait(); };

  tv::CGameFrame frame(windows, parts);
  display.SetWindowOptions(&frame.WindowOptions());
  tv::Input().keyboard = &keyboard;
  // Every box of the system is the frame's, owned by the main window.
  tv::SetMessageBoxHandler([&frame](std::string_view caption, std::string_view text, tv::MessageBoxKind kind) {
    if (kind == tv::MessageBoxKind::YesNo) return frame.YesNoBox(caption, text) ? 1 : 0;
    frame.InformationBox(caption, text);
    return 1;
  });

  tv::NoRuntime runtime;
  int result = frame.Run(ProgramPathForGame(), [&runtime](tv::CGameFrame& f) { tv::StartGame(f, runtime); });
  tv::SetMessageBoxHandler(nullptr);
  tv::Input() = {};
  return result;
}
