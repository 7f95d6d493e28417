// The SDK table's MIDI output and CD entries. Until the music family
// registers its devices, the record's words for them are 0 and every entry
// answers as for a missing device: open, load and play fail (1), tests and
// counts give 0, the rest does nothing.
#include "runtime/sdk_record.h"

namespace tv {
namespace {

struct MusicDevices {
  void* midi = nullptr;  // CMIDIOutput
  void* cd = nullptr;    // CCDDA
};
MusicDevices gMusic;

int32_t Fails(Addr) { return 1; }
int32_t FailsWith(Addr, int32_t) { return 1; }
int32_t Nothing(Addr) { return 0; }
int32_t NothingWith(Addr, int32_t) { return 0; }

}  // namespace

// The music family's registration point: its devices once they exist (null
// when one goes).
void RegisterSdkMusicDevices(void* midiOutput, void* cd) { gMusic = {midiOutput, cd}; }

Addr SdkMidiOutputAddress() { return gMusic.midi != nullptr ? SdkDeviceBlock(kSdkMidiOutput) : 0; }
Addr SdkCdAddress() { return gMusic.cd != nullptr ? SdkDeviceBlock(kSdkCd) : 0; }

void AddMusicEntries(SdkTableWriter& t) {
  t.Method(TV_SDK_MIDI_LOAD, FailsWith);
  t.Method(TV_SDK_MIDI_RELEASE, Nothing);
  t.Method(TV_SDK_MIDI_PLAY, Fails);
  t.Method(TV_SDK_MIDI_REPLAY, Nothing);
  t.Method(TV_SDK_MIDI_STOP, Nothing);
  t.Method(TV_SDK_MIDI_STOP2, Nothing);
  t.Method(TV_SDK_MIDI_IS_PLAYING, Nothing);
  t.Method(TV_SDK_MIDI_LOOP_MODE, NothingWith);
  t.Method(TV_SDK_CD_OPEN, Fails);
  t.Method(TV_SDK_CD_CLOSE, Nothing);
  t.Method(TV_SDK_CD_STOP, Nothing);
  t.Method(TV_SDK_CD_PAUSE, Nothing);
  t.Method(TV_SDK_CD_REPLAY, Nothing);
  t.Method(TV_SDK_CD_PLAY_FROM_START, Fails);
  t.Method(TV_SDK_CD_PLAY, FailsWith);
  t.Method(TV_SDK_CD_IS_PLAYING, Nothing);
  t.Method(TV_SDK_CD_LOOP_MODE, NothingWith);
  t.Method(TV_SDK_CD_SONG_MAX, Nothing);
  t.Method(TV_SDK_CD_EJECT, NothingWith);
}

}  // namespace tv
