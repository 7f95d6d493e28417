// player: runs the game in the current directory, or in DIR.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/paths.h"
#include "files/shift_jis.h"
#include "files/write_overlay.h"
#include "frame/direct_draw_display.h"
#include "frame/file_dialog.h"
#include "frame/game_frame.h"
#include "frame/game_start.h"
#include "frame/loop_watchdog.h"
#include "frame/message_box.h"
#include "frame/sdl_window_system.h"
#include "frame/settings.h"
#include "graphics/mouse_input_hooks.h"
#include "graphics/picture_loader.h"
#include "input/alsa_midi_input.h"
#include "input/input_devices.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/midi_input.h"
#include "input/mouse_input.h"
#include "input/sdl_keyboard.h"
#include "language/vm_context.h"
#include "player/music_parts.h"
#include "player/options.h"
#include "player/runtime_parts.h"
#include "player/script_placed.h"
#include "runtime/game_scenario.h"
#include "sound/direct_sound.h"
#include "sound/sdl_audio_output.h"
#include "sound/sound.h"

namespace {

// --choose-game: the folder the user picks, or the exit status (0 when
// cancelled, 1 with a box when no dialog can be shown).
std::optional<std::string> ChooseGameFolder(tv::SdlWindowSystem& windows, const std::optional<std::string>& start,
                                            int* exitStatus) {
  // A dialog helper without a display ends as a cancelled one would.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // A non-empty SDL_VIDEODRIVER lets the dialog be tried even when windows reports no display.
  if (!windows.HasDisplay() && (driver == nullptr || *driver == '\0')) {
    windows.DetachedMessageBox("Tamvero", "There is no display to choose a game folder on.", tv::MessageBoxKind::Error);
    *exitStatus = 1;
    return std::nullopt;
  }
  tv::OpenFolderRequest request;
  request.title = "Tamvero: choose a game folder";
  if (start) request.directory = *start;
  tv::DialogResult chosen = tv::RunFolderDialog(request);
  // The exit status is left untouched here, since main reads it only when no folder comes back.
  // Any outcome other than Chosen or Unavailable ends with status 0.
  if (chosen.outcome == tv::DialogOutcome::Chosen) return chosen.hostPath;
  *exitStatus = 0;
  if (chosen.outcome == tv::DialogOutcome::Unavailable) {
    windows.DetachedMessageBox("Tamvero",
                               "Choosing a game folder needs zenity or kdialog, and neither is installed.\n"
                               "Install one of them, or start player with the game folder: player DIR",
                               tv::MessageBoxKind::Error);
    *exitStatus = 1;
  }
  return std::nullopt;
}

// The single-instance guard is named after the program as the game's own
// copy would be: one installed player runs many games, each of them once.
std::string ProgramPathForGame() { return tv::GetCurrentDirectory() + "player"; }

}  // namespace

// Builds the parts of the run as locals, joins them, runs the frame and then takes the global
// links down. Later objects hold pointers or references to earlier ones, so the order of
// declaration matters: destruction goes backwards, and runtime, declared last, goes first while
// frame and display still exist. A bad command line returns 2 and a folder that cannot be entered
// returns 1, both before any game part is built.
int main(int argc, char** argv) {
  tv::PlayerOptions options;
  tv::ParsedOptions parsed = tv::ParsePlayerOptions(std::vector<std::string>(argv + 1, argv + argc), &options);
  switch (parsed.action) {
    case tv::OptionAction::Help:
      std::fputs(tv::PlayerUsage().c_str(), stdout);
      return 0;
    case tv::OptionAction::Version:
      std::puts(tv::PlayerVersion().c_str());
      return 0;
    case tv::OptionAction::Error:
      std::fprintf(stderr, "player: %s\n%s", parsed.error.c_str(), tv::PlayerUsage().c_str());
      return 2;
    case tv::OptionAction::Run:
      break;
  }

  tv::SdlWindowSystem windows;
  if (options.chooseGame) {
    int status = 0;
    // A folder from the command line is only the dialog's starting place here; the chosen one
    // replaces it before chdir.
    std::optional<std::string> chosen = ChooseGameFolder(windows, options.folder, &status);
    if (!chosen) return status;
    options.folder = chosen;
  }
  if (options.folder && chdir(options.folder->c_str()) != 0) {
    std::fprintf(stderr, "player: %s: %s\n", options.folder->c_str(), std::strerror(errno));
    return 1;
  }
  char cwd[PATH_MAX];
  // Read back after chdir, so a relative folder such as games/a becomes the absolute path that
  // per-game sections of the settings file are named by. It is empty when getcwd fails.
  std::string game = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";

  // Settings are read once, here.
  tv::SettingsFile settingsFile;
  settingsFile.Load(tv::SettingsFile::DefaultPath());
  std::vector<std::string> problems;
  bool remember = false;
  tv::SettingValues settings =
      tv::ResolveSettings(tv::PlayerSettings(), options.settings, settingsFile, game, &problems, &remember);
  for (const std::string& p : problems) std::fprintf(stderr, "player: %s\n", p.c_str());
  if (remember) settingsFile.Save();
  const std::string& engine = settings["engine"];
  // An empty setting keeps the build's own engine silently. Asking for a translator that is not
  // available only prints the message below, and the run goes on.
  if (engine == "interpreter") {
    tv::SetGameEngineKind(tv::Engine::Interpreter);
  } else if (engine == "translator" && tv::TranslatorAvailable()) {
    tv::SetGameEngineKind(tv::Engine::Translator);
  } else if (!engine.empty()) {
    std::fprintf(stderr, "player: engine %s is not available; the build's own is used\n", engine.c_str());
  }

  // An installed game keeps its saves in the user's own folder.
  tv::EnableWriteOverlayIfReadOnly(game);

  tv::DirectDrawDisplay display(windows);
  // std::stoi throws on text that does not start with a number, so the scale row in options.cpp
  // must keep a numeric fallback and numeric choices.
  display.SetWindowScale(std::stoi(settings["scale"]));
  display.SetStartCovering(settings["fullscreen"] == "1");
  display.SetSmoothScaling(settings["filter"] == "smooth");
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
  audioOutput.SetDeviceName(settings["audio-device"]);
  audioOutput.SetMuted(settings["mute"] == "1");
  tv::CDirectSound sound(audioOutput);
  parts.sound = &sound;
  parts.pause.pauseWaves = tv::CSound::PauseAll;
  parts.pause.replayWaves = tv::CSound::ReplayAll;
  tv::AddRuntimeParts(parts);
  // Declared before frame so that it is destroyed after it: the pause callbacks it adds to parts
  // hold raw pointers to its players.
  tv::MusicParts music(windows, settings["midi-port"], settings["soundfont"]);
  music.AddTo(parts);

  tv::CGameFrame frame(windows, parts);
  // The frame is built from the display, and the display needs the frame's window options, so this
  // link can only be made once both exist.
  display.SetWindowOptions(&frame.WindowOptions());
  tv::Input() = {keyboard.get(), joystickA.get(), joystickB.get(), midiInput.get()};
  // The window is asked for at each call instead of being stored now, so the hooks get whatever
  // handle the frame holds at that moment.
  tv::InstallMouseInput([&frame] { return frame.Window(); });
  tv::SetImageLoaderFinder(tv::FindPictureLoader);
  // Every box of the system is the frame's, owned by the main window.
  tv::SetMessageBoxHandler([&frame](std::string_view caption, std::string_view text, tv::MessageBoxKind kind) {
    // Yes gives 1 and No gives 0; the other kinds have nothing to choose and give 1.
    if (kind == tv::MessageBoxKind::YesNo) return frame.YesNoBox(caption, text) ? 1 : 0;
    frame.InformationBox(caption, text);
    return 1;
  });

  // A script that never returns to the loop can still be stopped.
  tv::LoopWatchdog::Actions stop;
  stop.postClose = [&windows](bool asked) { windows.PostMessage({0, tv::wm::kClose, asked ? 0u : 1u, 0}); };
  stop.takeUserClose = [&windows] { return windows.TakeCloseRequest(); };
  // With no close confirmation set, the answer is yes and no box appears. Otherwise only 1, the
  // Yes answer, confirms. The box is a detached one because the frame's own loop is not running
  // while a script holds it up.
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
  // The watchdog is declared after the frame and so destroyed before it; the frame must not be
  // left holding its address.
  frame.SetWatchdog(nullptr);
  // The handler captures frame by reference, so it has to go before frame does.
  tv::SetMessageBoxHandler(nullptr);
  if (tv::MouseInput().destroy) tv::MouseInput().destroy();
  tv::MouseInput() = {};
  // The global record holds plain pointers to the devices above, which end with main.
  tv::Input() = {};
  return result;
}
