/*
 * Builds sounds inside script memory: a block is allocated, the object constructed in place, and
 * later destroyed by hand before the block is freed. The pool is one array rebuilt as a whole,
 * while plug-in sounds are single blocks remembered by address. Constructor and destructor keep
 * the live registry right, so neither may be left out.
 */
#include "sound/sound_pool.h"

#include <new>
#include <set>

#include "sound/sound.h"

namespace tv {
namespace {
Addr gPool = 0;
int32_t gCount = 0;

// The sounds plug-ins made; only these may be destroyed through the table.
std::set<Addr>& MadeSounds() {
  static std::set<Addr> made;
  return made;
}

CSound* SoundAt(Addr base, int32_t index) {
  return static_cast<CSound*>(HostPtr(base + static_cast<uint32_t>(index) * SoundPool::kElementSize));
}
}  // namespace

void SoundPool::Recreate(int32_t count) {
  ScriptMemory& memory = ScriptMemory::Instance();
  // Must precede Free, as the destructor reads its handles from the block.
  for (int32_t i = 0; i < gCount; ++i) SoundAt(gPool, i)->~CSound();
  memory.Free(gPool);
  gPool = 0;
  gCount = 0;
  // The limit is 67108863 sounds, which keeps the byte size below 2^31.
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
  if (a != 0) {
    new (HostPtr(a)) CSound;
    MadeSounds().insert(a);
  }
  return a;
}

void DeleteScriptSound(Addr sound) {
  // Anything but a sound NewScriptSound made is ignored.
  if (MadeSounds().erase(sound) == 0) return;
  static_cast<CSound*>(HostPtr(sound))->~CSound();
  ScriptMemory::Instance().Free(sound);
}

}  // namespace tv
