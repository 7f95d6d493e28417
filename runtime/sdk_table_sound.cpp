// The SDK table's sound entries: the sound family's own operations on a
// sound's script address, which refuse an address that is no live sound.
#include "runtime/sdk_record.h"
#include "sound/sound_methods.h"
#include "sound/sound_pool.h"

namespace tv {

SdkPool SdkSoundPool() { return {SoundPool::Address(), SoundPool::Count()}; }

void AddSoundEntries(SdkTableWriter& t) {
  t.Method(TV_SDK_SOUND_LOAD, sound_methods::LoadWave);
  t.Method(TV_SDK_SOUND_RELEASE, sound_methods::Release);
  t.Method(TV_SDK_SOUND_PLAY, sound_methods::Play);
  t.Method(TV_SDK_SOUND_STOP, sound_methods::Stop);
  t.Method(TV_SDK_SOUND_IS_PLAYING, sound_methods::IsPlay);
  t.Method(TV_SDK_SOUND_PAUSE, sound_methods::Pause);
  t.Method(TV_SDK_SOUND_REPLAY, sound_methods::Replay);
  t.Method(TV_SDK_SOUND_SET_VOLUME, sound_methods::SetVolume);
  t.Method(TV_SDK_SOUND_VOLUME, sound_methods::GetVolume);
  t.Method(TV_SDK_SOUND_LOOP_MODE, sound_methods::SetLoopMode);
  t.Plain(TV_SDK_NEW_SOUND, sound_methods::Create);
  t.Plain(TV_SDK_DELETE_SOUND, sound_methods::Destroy);
}

}  // namespace tv
