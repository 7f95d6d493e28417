/*
 * Runs plug-in calls on sounds given by script address. On converts the address, looks it up among
 * the live sounds and only then runs the operation; otherwise it returns the refusal value. Pool
 * sounds are live as well, so these calls work on them too. Create and Destroy go through the
 * sound pool's own record of plug-in sounds.
 */
#include "sound/sound_methods.h"

#include "language/script_memory.h"
#include "sound/sound.h"
#include "sound/sound_pool.h"

namespace tv::sound_methods {
namespace {
// `op` on the live sound at the address, or `refused`.
template <typename Op>
int32_t On(uint32_t address, int32_t refused, Op op) {
  CSound* s = CSound::Live(HostPtr(address));
  return s != nullptr ? op(*s) : refused;
}
}  // namespace

int32_t LoadWave(uint32_t sound, uint32_t name) {
  return On(sound, 1, [name](CSound& s) {
    auto text = ScriptMemory::Instance().ReadString(name);
    // Text that cannot be read becomes an empty name, which empties the sound instead of loading.
    return s.LoadWaveFile(text ? *text : std::string_view());
  });
}
int32_t Release(uint32_t sound) { return On(sound, 1, [](CSound& s) { return s.Release(); }); }
int32_t Play(uint32_t sound) { return On(sound, 1, [](CSound& s) { return s.Play(0); }); }
int32_t Stop(uint32_t sound) { return On(sound, 1, [](CSound& s) { return s.Stop(); }); }
// Refused with 0, because 1 would mean "playing".
int32_t IsPlay(uint32_t sound) { return On(sound, 0, [](CSound& s) { return s.IsPlay(); }); }
int32_t Pause(uint32_t sound) { return On(sound, 1, [](CSound& s) { return s.Pause(); }); }
int32_t Replay(uint32_t sound) { return On(sound, 1, [](CSound& s) { return s.Replay(); }); }
int32_t SetVolume(uint32_t sound, int32_t volume) {
  return On(sound, 1, [volume](CSound& s) { return s.SetVolume(volume); });
}
int32_t GetVolume(uint32_t sound) { return On(sound, 0, [](CSound& s) { return s.GetVolume(); }); }
int32_t SetLoopMode(uint32_t sound, int32_t on) {
  return On(sound, 1, [on](CSound& s) {
    s.SetLoopMode(on != 0);
    return 0;
  });
}

uint32_t Create() { return NewScriptSound(); }

int32_t Destroy(uint32_t sound) {
  // Ignores pool sounds and unknown addresses, and the result is 0 even then.
  DeleteScriptSound(sound);
  return 0;
}

}  // namespace tv::sound_methods
