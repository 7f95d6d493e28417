/*
 * Holds the device pointers shared by the run and chooses the MIDI sink. Each choice that fails
 * falls through to the next, so MakeMidiSink never returns null.
 */
#include "sound/music_devices.h"

#include <unistd.h>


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

}  // namespace

MusicDevices& Music() {
  static MusicDevices devices;
  return devices;
}

std::string FindSoundFont(const std::string& named) {
  // A named font that cannot be read does not fall back to the list, so MakeMidiSink then ends in
  // silence instead of playing other instruments.
  if (!named.empty()) return access(named.c_str(), R_OK) == 0 ? named : "";
  for (const char* path : kSoundFonts)
    if (access(path, R_OK) == 0) return path;
  return "";
}

std::unique_ptr<MidiSink> MakeMidiSink(const std::string& port, const std::string& soundFont) {
  if (!port.empty()) {
    if (std::unique_ptr<AlsaSeqSink> alsa = AlsaSeqSink::Connect(port.c_str())) return alsa;
  }
  std::string font = FindSoundFont(soundFont);
  if (!font.empty()) return std::make_unique<FluidSynthSink>(font);
  return std::make_unique<SilentMidiSink>();
}

}  // namespace tv
