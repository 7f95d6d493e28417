// The sound pool scripts address by index: one array of 32-byte sounds in
// script memory, so that plug-ins reach element n at pool + n x 32. Sound
// objects that plug-ins make live in script memory too.
#pragma once

#include <cstdint>

#include "language/script_memory.h"

namespace tv {

class CSound;

class SoundPool {
 public:
  static constexpr uint32_t kElementSize = 32;
  // Destroys every sound of the pool and makes `count` empty ones (none for
  // a count below 1, or when script memory cannot hold them).
  static void Recreate(int32_t count);
  static void Destroy() { Recreate(0); }
  // Sound `index`, or null outside the pool.
  static CSound* At(int32_t index);
  static int32_t Count();
  static Addr Address();
};

// A new sound in script memory for a plug-in; 0 when none can be made.
Addr NewScriptSound();
// Destroys one made by NewScriptSound (0 is ignored).
void DeleteScriptSound(Addr sound);

}  // namespace tv
