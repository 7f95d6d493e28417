// player: runs the game in the current directory, or in DIR.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "files/paths.h"
#include "files/shift_jis.h"
#include "files/write_overlay.h"
#include "frame/direct_draw_display.h"
#include "frame/game_frame.h"
#include "frame/game_start.h"
#include "frame/loop_watchdog.h"
#include "frame/message_box.h"
#include "frame/sdl_window_system.h"
#include "frame/settings.h"
#include "graphics/mouse_input_hooks.h"
#include "input/alsa_midi_input.h"
#include "input/input_devices.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/midi_input.h"
#include "input/mouse_input.h"
#include "input/sdl_keyboard.h"
#include "language/vm_context.h"
#include "player/runtime_parts.h"
#include "player/script_placed.h"
#include "runtime/game_scenario.h"
#include "sound/direct_sound.h"
#include "sound/sdl_audio_output.h"
#include "sound/sound.h"

namespace {

constexpr char kUsage[] =
    "usage: player [options] [GAME-FOLDER]\n"
    "Runs the game in GAME-FOLDER (default: the current directory).\n"
    "  --scale N       the window shows the picture N times as large (1, 2 or 3);\n"
    "                  remembered for this game in the settings file\n"
    "  --engine NAME   interpreter or translator (default: the build's)\n"
    "  -h, --help      this text\n"
    "  --              ends the options\n"
    "Every setting can also come from the environment (TAMVERO_SCALE,\n"
    "TAMVERO_ENGINE) or from the settings file " "$XDG_CONFIG_HOME/tamvero/settings.ini\n"
    "(see README.md); an option wins over the environment, which wins over the file.\n"
    "Alt+Enter moves the picture between the window and the full screen.\n";

struct Options {
  std::optional<std::string> scale, engine;
  const char* folder = nullptr;
};

// 0 to go on; else the exit status.
int ParseOptions(int argc, char** argv, Options* o) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name, std::optional<std::string>* into) {
      std::string prefix = std::string(name) + "=";
      if (a.starts_with(prefix)) {
        *into = a.substr(prefix.size());
      } else if (i + 1 < argc) {
        *into = argv[++i];
      } else {
        return false;
      }
      return true;
    };
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && (a == "-h" || a == "--help")) {
      std::fputs(kUsage, stdout);
      return -1;
    } else if (!optionsEnd && (a == "--scale" || a.starts_with("--scale="))) {
      if (!value("--scale", &o->scale)) return 2;
    } else if (!optionsEnd && (a == "--engine" || a.starts_with("--engine="))) {
      if (!value("--engine", &o->engine)) return 2;
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "player: unknown option %s\n", a.c_str());
      return 2;
    } else if (o->folder == nullptr) {
      o->folder = argv[i];
    } else {
      return 2;
    }
  }
  return 0;
}

// The single-instance guard is named after the program as the game's own
// copy would be: one installed player runs many games, each of them once.
std::string ProgramPathForGame() { return tv::GetCurrentDirectory() + "player"; }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int r = ParseOptions(argc, argv, &options); r != 0) {
    if (r == 2) std::fputs(kUsage, stderr);
    return r < 0 ? 0 : r;
  }
  if (options.folder != nullptr && chdir(options.folder) != 0) {
    std::fprintf(stderr, "player: %s: %s\n", options.folder, std::strerror(errno));
    return 1;
  }
  char cwd[PATH_MAX];
  std::string game = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";

  // Settings are read once, here.
  tv::SettingsFile settings;
  settings.Load(tv::SettingsFile::DefaultPath());
  std::string scaleText = tv::ResolveSetting(options.scale, "TAMVERO_SCALE", settings, game, "scale", "1");
  int scale = scaleText == "2" ? 2 : scaleText == "3" ? 3 : 1;
  if (scaleText != "1" && scale == 1) std::fprintf(stderr, "player: scale %s is not 1, 2 or 3; 1 is used\n", scaleText.c_str());
  if (options.scale && *options.scale == std::to_string(scale)) {
    settings.Set(game, "scale", std::to_string(scale));
    settings.Save();
  }
  std::string engine = tv::ResolveSetting(options.engine, "TAMVERO_ENGINE", settings, game, "engine", "");
  if (engine == "interpreter") {
    tv::SetGameEngineKind(tv::Engine::Interpreter);
  } else if (engine == "translator" && tv::TranslatorAvailable()) {
    tv::SetGameEngineKind(tv::Engine::Translator);
  } else if (!engine.empty()) {
    std::fprintf(stderr, "player: engine %s is not available; the build's own is used\n", engine.c_str());
  }

  // An installed game keeps its saves in the user's own folder.
  tv::EnableWriteOverlayIfReadOnly(game);

  tv::SdlWindowSystem windows;
  tv::DirectDrawDisplay display(windows);
  display.SetWindowScale(scale);
  // The input devices live in script memory: plug-ins get their addresses.
  tv::ScriptPlaced<tv::CKeyInput> keyboard(std::make_unique<tv::SdlKeyboard>());
  tv::ScriptPlaced<tv::CJoyStick> joystickA(2), joystickB(1);
  tv::ScriptPlaced<tv::CMIDIInput> midiInput(std::make_unique<tv::AlsaMidiInput>());

  tv::FrameParts parts;
  parts.display = &display;
  parts.keyboard = keyboard.get();
  parts.joystickA = joystickA.get();
  parts.joystickB = joystickB.get();
  parts.midiInput = midiInput.get();
  tv::SdlAudioOutput audioOutput;
  tv::CDirectSound sound(audioOutput);
  parts.sound = &sound;
  parts.pause.pauseWaves = tv::CSound::PauseAll;
  parts.pause.replayWaves = tv::CSound::ReplayAll;
  tv::AddRuntimeParts(parts);

  tv::CGameFrame frame(windows, parts);
  display.SetWindowOptions(&frame.WindowOptions());
  tv::Input() = {keyboard.get(), joystickA.get(), joystickB.get(), midiInput.get()};
  tv::InstallMouseInput([&frame] { return frame.Window(); });
  // Every box of the system is the frame's, owned by the main window.
  tv::SetMessageBoxHandler([&frame](std::string_view caption, std::string_view text, tv::MessageBoxKind kind) {
    if (kind == tv::MessageBoxKind::YesNo) return frame.YesNoBox(caption, text) ? 1 : 0;
    frame.InformationBox(caption, text);
    return 1;
  });

  // A script that never returns to the loop can still be stopped.
  tv::LoopWatchdog::Actions stop;
  stop.postClose = [&windows](bool asked) { windows.PostMessage({0, tv::wm::kClose, asked ? 0u : 1u, 0}); };
  stop.takeUserClose = [&windows] { return windows.TakeCloseRequest(); };
  stop.confirmClose = [&frame, &windows] {
    return frame.GetCloseConfirm() == nullptr ||
           windows.DetachedMessageBox(tv::Sjis(tv::kCloseQuestionCaption), tv::Sjis(tv::kCloseQuestion),
                                      tv::MessageBoxKind::YesNo) == 1;
  };
  stop.stopScript = [] { tv::VMContext::RequestStop(); };
  tv::LoopWatchdog watchdog(stop);
  watchdog.InstallSignalHandlers();
  frame.SetWatchdog(&watchdog);

  std::unique_ptr<tv::GameRuntime> runtime = tv::MakeGameRuntime(frame, display);
  int result = frame.Run(ProgramPathForGame(), [&runtime](tv::CGameFrame& f) { tv::StartGame(f, *runtime); });
  frame.SetWatchdog(nullptr);
  tv::SetMessageBoxHandler(nullptr);
  if (tv::MouseInput().destroy) tv::MouseInput().destroy();
  tv::MouseInput() = {};
  tv::Input() = {};
  return result;
}
