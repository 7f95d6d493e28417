/*
 * Builds the MIDI and CD players into the shared Music() record and frees them at the end; the
 * pause callbacks given out by AddTo hold raw pointers, so this object must outlive their callers.
 */
#include "player/music_parts.h"

#include "sound/music_devices.h"

namespace tv {

MusicParts::MusicParts(WindowSystem& windows, const std::string& midiPort, const std::string& soundFont) {
  MusicDevices& m = Music();
  m.midi = NewInScriptMemory<CMIDIOutput>(MakeMidiSink(midiPort, soundFont));
  m.cd = NewInScriptMemory<CCDDA>([&windows](const WindowMessage& message) { windows.PostMessage(message); });
}

MusicParts::~MusicParts() {
  MusicDevices& m = Music();
  DeleteInScriptMemory(m.cd);
  DeleteInScriptMemory(m.midi);
  m = {};
}

void MusicParts::AddTo(FrameParts& parts) {
  MusicDevices& m = Music();
  parts.cd = m.cd;
  // A null player leaves its callbacks unset.
  if (CMIDIOutput* midi = m.midi) {
    parts.pause.stopMidi = [midi] { midi->Stop(); };
    parts.pause.replayMidi = [midi] { midi->Replay(); };
  }
  if (CCDDA* cd = m.cd) {
    parts.pause.pauseCd = [cd] { cd->Pause(); };
    parts.pause.replayCd = [cd] { cd->Replay(); };
  }
}

}  // namespace tv
