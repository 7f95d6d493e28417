// The one MIDI player and the one CD player of the run. Both live in script
// memory, because plug-ins receive their 32-bit addresses; the program makes
// them at start-up and the built-ins find them here. Absent ones answer as
// a player with nothing loaded and no disc would.
#pragma once

#include <memory>
#include <string>

#include "language/script_objects.h"
#include "sound/cd_audio.h"
#include "sound/midi_output.h"

namespace tv {

struct MusicDevices {
  CMIDIOutput* midi = nullptr;
  CCDDA* cd = nullptr;
};

MusicDevices& Music();

// Where MIDI goes, by the player's settings: the ALSA sequencer port named
// `port` ("128:0" or a client name); else FluidSynth with the SoundFont
// FindSoundFont gives; else nowhere. The SoundFont starts loading here, off
// this thread.
std::unique_ptr<MidiSink> MakeMidiSink(const std::string& port = {}, const std::string& soundFont = {});

// The SoundFont a synthesizer would load: `named` when given (empty when it
// cannot be read), else the first of the General MIDI SoundFonts the
// distributions install; empty when there is none.
std::string FindSoundFont(const std::string& named = {});

}  // namespace tv
