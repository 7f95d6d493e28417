/*
 * Turns the command line into setting values and prints the help, both driven by the kSettings
 * table, so a new row is accepted and listed without further code. Parsing only stores strings by
 * key: a value is not compared with the row's choices here, and the caller resolves it against the
 * environment and the settings file. Results go into the caller's PlayerOptions as the arguments
 * are read, so it may be partly filled when Help, Version or Error comes back.
 */
#include "player/options.h"

#ifndef TV_VERSION
#define TV_VERSION "unknown"
#endif

namespace tv {
namespace {

// A later setting joins with one line here and a row in the README.
constexpr SettingDef kSettings[] = {
    {.key = "scale", .environment = "TAMVERO_SCALE", .fallback = "1", .choices = "1|2|3", .argument = "N",
     .help = "the window starts at N times the picture (1, 2, 3); remembered for this game", .remembered = true},
    {.key = "engine", .environment = "TAMVERO_ENGINE", .fallback = "", .choices = "interpreter|translator",
     .argument = "NAME", .help = "interpreter or translator (default: the build's)"},
    {.key = "fullscreen", .environment = "TAMVERO_FULLSCREEN", .fallback = "0",
     .help = "start with the picture covering the screen, as after Alt+Enter, or in the window (the default)", .onOption = "--fullscreen", .offOption = "--window"},
    {.key = "filter", .environment = "TAMVERO_FILTER", .fallback = "sharp", .choices = "sharp|smooth",
     .argument = "NAME", .help = "a scaled picture with sharp pixels (the default) or smooth"},
    {.key = "audio-device", .environment = "TAMVERO_AUDIO_DEVICE", .fallback = "", .argument = "NAME",
     .help = "the sound output by SDL's name for it (default: the system's default output)"},
    {.key = "soundfont", .environment = "TAMVERO_SOUNDFONT", .fallback = "", .argument = "FILE",
     .help = "the SoundFont MIDI music plays with (default: the General MIDI one Debian installs)"},
    {.key = "midi-port", .environment = "TAMVERO_MIDI_PORT", .fallback = "", .argument = "PORT",
     .help = "play MIDI on this ALSA sequencer port (\"128:0\" or a client name) instead"},
    {.key = "mute", .environment = "TAMVERO_MUTE", .fallback = "0",
     .help = "play silently (sounds still play and report their positions) or with sound (the default)",
     .onOption = "--mute", .offOption = "--sound"},
};

}  // namespace

std::span<const SettingDef> PlayerSettings() { return kSettings; }

std::string PlayerVersion() { return std::string("player (Tamvero) ") + TV_VERSION; }

// Arguments are handled from left to right and the first one that ends parsing wins: --help before
// an unknown option gives the help, after it the error. A repeated setting keeps its last value,
// so --scale 1 --scale=3 leaves 3.
ParsedOptions ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions* out) {
  auto fail = [](std::string why) { return ParsedOptions{OptionAction::Error, std::move(why)}; };
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument or a single dash counts as a folder, and after -- everything does: "--
    // -game" names the folder -game.
    if (optionsEnd || a.size() < 2 || a[0] != '-') {
      if (out->folder) return fail("only one game folder can be given (" + a + ")");
      out->folder = a;
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
    } else if (a == "-h" || a == "--help") {
      return {OptionAction::Help, {}};
    } else if (a == "--version") {
      return {OptionAction::Version, {}};
    } else if (a == "--choose-game") {
      out->chooseGame = true;
    } else {
      const SettingDef* def = nullptr;
      std::optional<std::string> value;
      // Without an equals sign find gives npos and the whole argument is the name; --scale=2 gives
      // --scale.
      std::string name = a.substr(0, a.find('='));
      for (const SettingDef& d : kSettings) {
        if (name == "--" + std::string(d.key)) def = &d;
        // The on and off names are compared with the whole argument. So --mute sets 1 at once,
        // while --mute=0 matches only by key above and takes its 0 from the text after the sign.
        if (d.IsSwitch() && a == d.onOption) def = &d, value = "1";
        if (d.IsSwitch() && a == d.offOption) def = &d, value = "0";
      }
      if (def == nullptr) return fail("unknown option " + a);
      if (value) {
        // A switch alone.
      } else if (name.size() < a.size()) {
        // Nothing after the sign is still a value: --soundfont= stores an empty string.
        value = a.substr(name.size() + 1);
      } else if (def->IsSwitch()) {
        value = "1";
      } else if (i + 1 < args.size()) {
        // The next argument is consumed whatever it looks like, even with a leading dash.
        value = args[++i];
      } else {
        return fail("option " + a + " needs a value");
      }
      out->settings[std::string(def->key)] = *value;
    }
  }
  return {};
}

namespace {

// "  NAMES   what it does", wrapped, the text on the next line when the
// names are long.
std::string HelpLine(std::string names, std::string_view help) {
  constexpr size_t kColumn = 24, kWidth = 79;
  std::string out = "  " + names;
  size_t lineStart = 0;
  auto newLine = [&] {
    out += "\n";
    lineStart = out.size();
    out += std::string(kColumn, ' ');
  };
  // At least two spaces must separate names and text. "--choose-game" with its indent is 15 long
  // and gets 9 spaces; "--fullscreen, --window" is 24 long, so its text starts on the next line.
  if (out.size() + 2 > kColumn) {
    newLine();
  } else {
    out += std::string(kColumn - out.size(), ' ');
  }
  bool first = true;
  while (!help.empty()) {
    size_t space = help.find(' ');
    std::string_view word = help.substr(0, space);
    help = space == std::string_view::npos ? std::string_view() : help.substr(space + 1);
    // The length counts from lineStart, indent included, plus one for the space. The first word
    // never breaks the line, and a word too long for a line is not split.
    if (!first && out.size() - lineStart + 1 + word.size() > kWidth) {
      newLine();
    } else if (!first) {
      out += ' ';
    }
    out += word;
    first = false;
  }
  return out + "\n";
}

}  // namespace

std::string PlayerUsage() {
  std::string text =
      "usage: player [options] [GAME-FOLDER]\n"
      "Runs the game in GAME-FOLDER (default: the current directory).\n" +
      HelpLine("--choose-game", "choose the game folder in a dialog first (it opens in GAME-FOLDER when one is given)") +
      HelpLine("-h, --help", "this text") + HelpLine("--version", "the program's version") +
      HelpLine("--", "ends the options");
  std::string files;
  for (const SettingDef& d : kSettings) {
    text += d.IsSwitch() ? HelpLine(std::string(d.onOption) + ", " + std::string(d.offOption), d.help)
                         : HelpLine("--" + std::string(d.key) + " " + std::string(d.argument), d.help);
    // Gives lines such as "mute = 1|0", "scale = 1|2|3" and "soundfont = FILE", each beside its
    // environment variable. They are gathered apart so that they follow the paragraph on the
    // settings file.
    std::string values = d.IsSwitch() ? "1|0" : d.choices.empty() ? std::string(d.argument) : std::string(d.choices);
    files += HelpLine(std::string(d.key) + " = " + values, d.environment);
  }
  return text +
         "Each setting also comes from the environment or from the settings file\n"
         "$XDG_CONFIG_HOME/tamvero/settings.ini (for every game, or in a section\n"
         "[/full/path/of/game]); an option wins over the environment, which wins\n"
         "over the file (see README.md). No setting changes what a game sees.\n" +
         files + "Alt+Enter moves the picture between the window and the full screen.\n";
}

}  // namespace tv
