// player: runs the game in the current directory, or in DIR.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "files/paths.h"
#include "frame/direct_draw_display.h"
#include "frame/game_frame.h"
#include "frame/game_start.h"
#include "frame/message_box.h"
#include "frame/sdl_window_system.h"
#include "input/input_devices.h"
#include "input/keyboard.h"
#include "input/sdl_keyboard.h"
#include "player/music_parts.h"
#include "player/runtime_parts.h"
#include "sound/direct_sound.h"
#include "sound/sdl_audio_output.h"
#include "sound/sound.h"

namespace {

// The single-instance guard is named after the program as the game's own
// copy would be: one installed player runs many games, each of them once.
std::string ProgramPathForGame() { return tv::GetCurrentDirectory() + "player"; }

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

  tv::FrameParts parts;
  parts.display = &display;
  parts.keyboard = &keyboard;
  tv::SdlAudioOutput audioOutput;
  tv::CDirectSound sound(audioOutput);
  parts.sound = &sound;
  parts.pause.pauseWaves = tv::CSound::PauseAll;
  parts.pause.replayWaves = tv::CSound::ReplayAll;
  tv::AddRuntimeParts(parts);
  tv::MusicParts music(windows);
  music.AddTo(parts);

  tv::CGameFrame frame(windows, parts);
  display.SetWindowOptions(&frame.WindowOptions());
  tv::Input().keyboard = &keyboard;
  // Every box of the system is the frame's, owned by the main window.
  tv::SetMessageBoxHandler([&frame](std::string_view caption, std::string_view text, tv::MessageBoxKind kind) {
    if (kind == tv::MessageBoxKind::YesNo) return frame.YesNoBox(caption, text) ? 1 : 0;
    frame.InformationBox(caption, text);
    return 1;
  });

  std::unique_ptr<tv::GameRuntime> runtime = tv::MakeGameRuntime(frame, display);
  int result = frame.Run(ProgramPathForGame(), [&runtime](tv::CGameFrame& f) { tv::StartGame(f, *runtime); });
  tv::SetMessageBoxHandler(nullptr);
  tv::Input() = {};
  return result;
}
