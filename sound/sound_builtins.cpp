/*
 * Carries out the script's wave commands: arguments are read from the raw array through
 * ScriptArgs, the first usually picks a pool sound, and that sound's result goes back to the
 * script. A number outside the pool lands on one shared empty sound, which gives Play's 1 or
 * GetPos's -1 with no extra test. LoadWave and SetLoopModeWave check for null themselves, which
 * keeps the shared sound unloaded and its loop mode unset.
 */
#include "sound/sound_builtins.h"

#include "language/script_args.h"
#include "sound/direct_sound.h"
#include "sound/sound.h"
#include "sound/sound_pool.h"

namespace tv::sound_script {
namespace {

CSound* At(const ScriptArgs& a, int i) { return SoundPool::At(a.Int(i)); }

// An empty slot answers as a sound without a buffer does.
CSound& Or(CSound* s) {
  // Its constructor registers it, so CSound::RestoreAll visits it too; without a name it stays
  // empty.
  static CSound* empty = new CSound;  // never loaded
  return s != nullptr ? *s : *empty;
}

}  // namespace

int32_t LoadWave(int32_t* args) {
  ScriptArgs a(args);
  auto name = a.Text(0);
  CSound* s = At(a, 1);
  if (s == nullptr) return 1;
  // A missing text acts as an empty name: with a mixer present, the old sound is released and the
  // result is 0.
  if (!name) return s->LoadWaveFile({});
  return s->LoadWaveFile(*name);
}

int32_t PlayWave(int32_t* args) { return Or(At(ScriptArgs(args), 0)).Play(0); }
int32_t PlayWave2(int32_t* args) {
  ScriptArgs a(args);
  return Or(At(a, 0)).Play(a.Int(1));
}
int32_t StopWave(int32_t* args) { return Or(At(ScriptArgs(args), 0)).Stop(); }
int32_t PauseWave(int32_t* args) { return Or(At(ScriptArgs(args), 0)).Pause(); }
int32_t ReplayWave(int32_t* args) { return Or(At(ScriptArgs(args), 0)).Replay(); }
int32_t IsPlayWave(int32_t* args) { return Or(At(ScriptArgs(args), 0)).IsPlay(); }
int32_t ReleaseWave(int32_t* args) { return Or(At(ScriptArgs(args), 0)).Release(); }

int32_t ReleaseWaveAll(int32_t*) {
  // Covers the pool only, while CSound::ReleaseAll also reaches the sounds plug-ins made.
  for (int32_t i = 0; i < SoundPool::Count(); ++i) SoundPool::At(i)->Release();
  return 0;
}

int32_t SetLoopModeWave(int32_t* args) {
  ScriptArgs a(args);
  if (CSound* s = At(a, 0)) s->SetLoopMode(a.Int(1) != 0);
  return 0;
}

int32_t SetVolumeWave(int32_t* args) {
  ScriptArgs a(args);
  return Or(At(a, 0)).SetVolume(a.Int(1));
}

int32_t SetVolumeWaveAll(int32_t* args) {
  const int32_t v = ScriptArgs(args).Int(0);
  for (int32_t i = 0; i < SoundPool::Count(); ++i) SoundPool::At(i)->SetVolume(v);
  return 0;
}

int32_t SetWaveFormat(int32_t* args) {
  const int32_t code = ScriptArgs(args).Int(0);
  CDirectSound* device = CDirectSound::Instance();
  return device != nullptr ? device->SetWaveFormat(code) : 0;
}

int32_t GetPosWave(int32_t* args) { return Or(At(ScriptArgs(args), 0)).GetPos(); }
int32_t SetPosWave(int32_t* args) {
  ScriptArgs a(args);
  return Or(At(a, 0)).SetPos(a.Int(1));
}
int32_t GetFrequencyWave(int32_t* args) { return Or(At(ScriptArgs(args), 0)).GetFrequency(); }
int32_t SetFrequencyWave(int32_t* args) {
  ScriptArgs a(args);
  return Or(At(a, 0)).SetFrequency(a.Int(1));
}

}  // namespace tv::sound_script
