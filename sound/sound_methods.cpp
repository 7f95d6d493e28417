#include "sound/sound_methods.h"

#include "language/script_memory.h"
#include "sound/sound.h"
#include "sound/sound_pool.h"

namespace tv::sound_methods {
namespace {
CSound* Live(uint32_t address) { return CSound::Live(HostPtr(address)); }
}  // namespace

int32_t LoadWave(uint32_t sound, uint32_t name) {
  CSound* s = Live(sound);
  if (s == nullptr) return 1;
  auto text = ScriptMemory::Instance().ReadString(name);
  return s->LoadWaveFile(text ? *text : std::string_view());
}

int32_t Release(uint32_t sound) {
  CSound* s = Live(sound);
  return s != nullptr ? s->Release() : 1;
}
int32_t Play(uint32_t sound) {
  CSound* s = Live(sound);
  return s != nullptr ? s->Play(0) : 1;
}
int32_t Stop(uint32_t sound) {
  CSound* s = Live(sound);
  return s != nullptr ? s->Stop() : 1;
}
int32_t IsPlay(uint32_t sound) {
  CSound* s = Live(sound);
  return s != nullptr ? s->IsPlay() : 0;
}
int32_t Pause(uint32_t sound) {
  CSound* s = Live(sound);
  return s != nullptr ? s->Pause() : 1;
}
int32_t Replay(uint32_t sound) {
  CSound* s = Live(sound);
  return s != nullptr ? s->Replay() : 1;
}
int32_t SetVolume(uint32_t sound, int32_t volume) {
  CSound* s = Live(sound);
  return s != nullptr ? s->SetVolume(volume) : 1;
}
int32_t GetVolume(uint32_t sound) {
  CSound* s = Live(sound);
  return s != nullptr ? s->GetVolume() : 0;
}
int32_t SetLoopMode(uint32_t sound, int32_t on) {
  CSound* s = Live(sound);
  if (s == nullptr) return 1;
  s->SetLoopMode(on != 0);
  return 0;
}

uint32_t Create() { return NewScriptSound(); }

int32_t Destroy(uint32_t sound) {
  DeleteScriptSound(sound);
  return 0;
}

}  // namespace tv::sound_methods
