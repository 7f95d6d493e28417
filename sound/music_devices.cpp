#include "sound/music_devices.h"

#include <unistd.h>

#include <cstdlib>

#include "sound/alsa_seq_sink.h"
#include "sound/fluid_synth_sink.h"

namespace tv {
namespace {

// Debian's fluid-soundfont-gm, then the names other packagings use.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// Command-line options and the settings file, once they exist, come before
// the environment here.
const char* Setting(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? v : nullptr;
}

}  // namespace

MusicDevices& Music() {
  static MusicDevices devices;
  return devices;
}

std::string FindSoundFont() {
  if (const char* named = Setting("TAMVERO_SOUNDFONT")) return access(named, R_OK) == 0 ? named : "";
  for (const char* path : kSoundFonts)
    if (access(path, R_OK) == 0) return path;
  return "";
}

std::unique_ptr<MidiSink> MakeMidiSink() {
  if (const char* port = Setting("TAMVERO_MIDI_PORT")) {
    if (std::unique_ptr<AlsaSeqSink> alsa = AlsaSeqSink::Connect(port)) return alsa;
  }
  std::string font = FindSoundFont();
  if (!font.empty()) return std::make_unique<FluidSynthSink>(font);
  return std::make_unique<SilentMidiSink>();
}

}  // namespace tv
