// The SDL device with its own audio thread (the disk driver, writing as fast
// as it can): sounds change on this thread while that one mixes them. Run
// under ThreadSanitizer too.
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "sound/sdl_audio_output.h"
#include "tests/sound/sound_fixture.h"

namespace tv::test {
namespace {

TEST(SdlOutput, MixesOnItsOwnThreadWhileSoundsChange) {
  CurrentFolder folder;
  const std::string raw = folder.Path("out.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  SdlAudioOutput output;
  CDirectSound device(output);
  ASSERT_EQ(device.Initialize(0), 0);
  EXPECT_EQ(SharedAudioOutput(), &output);
  EXPECT_LE(output.PeriodFrames(), 1024);
  const Bytes wave = PcmWave(44100, 2, Sine(44100, 2, 4410, 300));
  std::vector<CSound> sounds(4);
  for (int round = 0; round < 100; ++round) {
    CSound& s = sounds[round % 4];
    if (s.IsEmpty()) s.LoadWaveImage("t.wav", wave.data(), static_cast<uint32_t>(wave.size()));
    s.SetFrequency(30000 + round * 50);
    s.Play();
    s.SetVolume(-(round % 20) * 100);
    if (round % 7 == 0) s.Release();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  device.Terminate();
  EXPECT_EQ(SharedAudioOutput(), nullptr);
  EXPECT_GT(std::filesystem::file_size(raw), 0u);
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tv::test
