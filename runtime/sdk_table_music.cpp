// The SDK table's MIDI output and CD entries: the one MIDI player's and the
// one CD player's operations on their script addresses, which refuse any
// other address. The record names the players themselves.
#include "runtime/sdk_record.h"
#include "sound/music_devices.h"
#include "sound/music_methods.h"

namespace tv {

Addr SdkMidiOutputAddress() { return Music().midi != nullptr ? ScriptMemory::ToAddr(Music().midi) : 0; }
Addr SdkCdAddress() { return Music().cd != nullptr ? ScriptMemory::ToAddr(Music().cd) : 0; }

void AddMusicEntries(SdkTableWriter& t) {
  t.Method(TV_SDK_MIDI_LOAD, midi_methods::Open);
  t.Method(TV_SDK_MIDI_RELEASE, midi_methods::Release);
  t.Method(TV_SDK_MIDI_PLAY, midi_methods::Play);
  t.Method(TV_SDK_MIDI_REPLAY, midi_methods::Replay);
  t.Method(TV_SDK_MIDI_STOP, midi_methods::Stop);
  t.Method(TV_SDK_MIDI_STOP2, midi_methods::Stop);
  t.Method(TV_SDK_MIDI_IS_PLAYING, midi_methods::IsPlay);
  t.Method(TV_SDK_MIDI_LOOP_MODE, midi_methods::SetLoopMode);
  t.Method(TV_SDK_CD_OPEN, cd_methods::Open);
  t.Method(TV_SDK_CD_CLOSE, cd_methods::Close);
  t.Method(TV_SDK_CD_STOP, cd_methods::Stop);
  t.Method(TV_SDK_CD_PAUSE, cd_methods::Pause);
  t.Method(TV_SDK_CD_REPLAY, cd_methods::Replay);
  t.Method(TV_SDK_CD_PLAY_FROM_START, cd_methods::PlayFromStart);
  t.Method(TV_SDK_CD_PLAY, cd_methods::Play);
  t.Method(TV_SDK_CD_IS_PLAYING, cd_methods::IsPlay);
  t.Method(TV_SDK_CD_LOOP_MODE, cd_methods::SetLoopMode);
  t.Method(TV_SDK_CD_SONG_MAX, cd_methods::GetSongMax);
  t.Method(TV_SDK_CD_EJECT, cd_methods::Eject);
}

}  // namespace tv
