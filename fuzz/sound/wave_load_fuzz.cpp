// The whole load path of a wave sound on arbitrary bytes: the RIFF walk, the
// converters and the MP3 header rules, then a little mixing of what loaded.
#include <cstddef>
#include <cstdint>

#include "sound/direct_sound.h"
#include "sound/offline_audio_output.h"
#include "sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tv::OfflineAudioOutput output;
  static tv::CDirectSound* device = [] {
    auto* d = new tv::CDirectSound(output);
    d->Initialize(0);
    return d;
  }();
  (void)device;
  tv::CSound sound;
  if (sound.LoadWaveImage("fuzz.wav", data, static_cast<uint32_t>(size)) == 0 && !sound.IsEmpty()) {
    sound.SetLoopMode(size & 1);
    if (size > 8) sound.SetFrequency(100 + data[size - 1] * 390);
    sound.Play(static_cast<int32_t>(size > 4 ? data[4] : 0));
    output.Render(1500);
    sound.GetPos();
  }
  return 0;
}
