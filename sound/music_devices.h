// The one MIDI player and the one CD player of the run. Both live in script
// memory, because plug-ins receive their 32-bit addresses; the program makes
// them at start-up and the built-ins find them here. Absent ones answer as
// a player with nothing loaded and no disc would.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "language/script_memory.h"
#include "sound/cd_audio.h"
#include "sound/midi_output.h"

namespace tv {

struct MusicDevices {
  CMIDIOutput* midi = nullptr;
  CCDDA* cd = nullptr;
};

MusicDevices& Music();

// An object placed in a block of script memory; null when none is left.
template <class T, class... Args>
T* NewInScriptMemory(Args&&... args) {
  static_assert(alignof(T) <= 16, "script memory blocks are 16-byte aligned");
  Addr a = ScriptMemory::Instance().Allocate(sizeof(T));
  if (a == 0) return nullptr;
  return new (HostPtr(a)) T(std::forward<Args>(args)...);
}

template <class T>
void DeleteInScriptMemory(T* object) {
  if (object == nullptr) return;
  object->~T();
  ScriptMemory::Instance().Free(ScriptMemory::ToAddr(object));
}

// Where MIDI goes, by the player's settings: the ALSA sequencer port named
// by TAMVERO_MIDI_PORT; else FluidSynth with the SoundFont named by
// TAMVERO_SOUNDFONT or the first of the General MIDI SoundFonts Debian
// installs; else nowhere. The SoundFont starts loading here, off this thread.
std::unique_ptr<MidiSink> MakeMidiSink();

// The SoundFont a synthesizer would load; empty when there is none.
std::string FindSoundFont();

}  // namespace tv
