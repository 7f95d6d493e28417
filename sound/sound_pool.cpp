#include "sound/sound_pool.h"

#include <new>

#include "sound/sound.h"

namespace tv {
namespace {
Addr gPool = 0;
int32_t gCount = 0;

CSound* SoundAt(Addr base, int32_t index) {
  return static_cast<CSound*>(HostPtr(base + static_cast<uint32_t>(index) * SoundPool::kElementSize));
}
}  // namespace

void SoundPool::Recreate(int32_t count) {
  ScriptMemory& memory = ScriptMemory::Instance();
  for (int32_t i = 0; i < gCount; ++i) SoundAt(gPool, i)->~CSound();
  memory.Free(gPool);
  gPool = 0;
  gCount = 0;
  if (count < 1 || static_cast<uint32_t>(count) > 0x7FFFFFFFu / kElementSize) return;
  gPool = memory.Allocate(static_cast<uint32_t>(count) * kElementSize);
  if (gPool == 0) return;
  for (int32_t i = 0; i < count; ++i) new (SoundAt(gPool, i)) CSound;
  gCount = count;
}

CSound* SoundPool::At(int32_t index) { return index >= 0 && index < gCount ? SoundAt(gPool, index) : nullptr; }
int32_t SoundPool::Count() { return gCount; }
Addr SoundPool::Address() { return gPool; }

Addr NewScriptSound() {
  Addr a = ScriptMemory::Instance().Allocate(SoundPool::kElementSize);
  if (a != 0) new (HostPtr(a)) CSound;
  return a;
}

void DeleteScriptSound(Addr sound) {
  // Only a block NewScriptSound made; anything else a plug-in passes is ignored.
  if (sound == 0 || ScriptMemory::Instance().SizeOf(sound) != SoundPool::kElementSize) return;
  static_cast<CSound*>(HostPtr(sound))->~CSound();
  ScriptMemory::Instance().Free(sound);
}

}  // namespace tv
