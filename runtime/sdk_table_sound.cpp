// The SDK table's sound entries. Until the sound family registers its pool,
// the record's sound words are 0 and every entry answers as for an empty
// slot: the load and play operations fail (1), the others do nothing (0),
// and no sound object can be made.
#include "runtime/sdk_record.h"

namespace tv {
namespace {

SdkPool gSounds;

int32_t Fails(Addr) { return 1; }
int32_t FailsWith(Addr, Addr) { return 1; }
int32_t Nothing(Addr) { return 0; }
int32_t NothingWith(Addr, int32_t) { return 0; }
uint32_t NoSound() { return 0; }
int32_t NoDelete(Addr) { return 0; }

}  // namespace

// The sound family's registration point: its pool's elements as 32-byte
// blocks of script memory (0, 0 when it has none).
void RegisterSdkSoundPool(Addr pool, int32_t count) { gSounds = {pool, count}; }

SdkPool SdkSoundPool() { return gSounds; }

void AddSoundEntries(SdkTableWriter& t) {
  t.Method(TV_SDK_SOUND_LOAD, FailsWith);
  t.Method(TV_SDK_SOUND_RELEASE, Nothing);
  t.Method(TV_SDK_SOUND_PLAY, Fails);
  t.Method(TV_SDK_SOUND_STOP, Nothing);
  t.Method(TV_SDK_SOUND_IS_PLAYING, Nothing);
  t.Method(TV_SDK_SOUND_PAUSE, Nothing);
  t.Method(TV_SDK_SOUND_REPLAY, Nothing);
  t.Method(TV_SDK_SOUND_SET_VOLUME, NothingWith);
  t.Method(TV_SDK_SOUND_VOLUME, Nothing);
  t.Method(TV_SDK_SOUND_LOOP_MODE, NothingWith);
  t.Plain(TV_SDK_NEW_SOUND, NoSound);
  t.Plain(TV_SDK_DELETE_SOUND, NoDelete);
}

}  // namespace tv
