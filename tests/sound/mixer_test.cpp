// What the mixer puts out: exact where the rules fix it, by relation where
// they do not, and clean when a voice is resampled.
#include <thread>

#include "sound/wave_mixer.h"
#include "tests/sound/sound_fixture.h"
#include "tests/sound/spectrum.h"

namespace tv::test {
namespace {

// Keeps the PCM that was loaded in `source`, so tests can compare the output with it sample by
// sample. The sounds are members of the derived class and are therefore destroyed before anything
// the base fixture owns.
class MixerTest : public SoundTest {
 protected:
  void LoadTone(CSound& s, int rate, int frames, double hz, int channels = 1) {
    source = Sine(rate, channels, frames, hz);
    ASSERT_EQ(Load(s, PcmWave(rate, channels, source)), 0);
  }
  std::vector<int16_t> source;
  CSound a, b;
};

TEST_F(MixerTest, APcmSoundAtTheOutputRateComesOutExactly) {
  LoadTone(a, 48000, 3000, 1000, 2);
  a.Play();
  std::vector<float> out = output.Render(4000);
  // Equal rates need no resampling, so each output value must be the 16-bit sample over 32768
  // exactly. Both sides are interleaved stereo: 6000 values of tone, then 2000 of silence.
  for (size_t i = 0; i < source.size(); ++i) ASSERT_EQ(out[i], source[i] / 32768.0f) << i;
  for (size_t i = source.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(MixerTest, DuplicatesSumAndSilentVolumeIsSilence) {
  WriteFile("t.wav", PcmWave(48000, 1, Sine(48000, 1, 2000, 500)));
  ASSERT_EQ(a.LoadWaveFile("t.wav"), 0);
  ASSERT_EQ(b.LoadWaveFile("t.wav"), 0);
  // The 2000 frames rendered here are the whole sound, so `a` has run out before both are played
  // together.
  const std::vector<float> one = [&] {
    a.Play();
    return Left(2000);
  }();
  a.Play();
  b.Play();
  std::vector<float> two = Left(2000);
  // Doubling a float is exact, so equality can be asked for; any limiting or scaling of the sum
  // would show here.
  for (size_t i = 0; i < two.size(); ++i) ASSERT_EQ(two[i], 2 * one[i]) << i;
  a.SetVolume(-10000);
  b.SetVolume(-10000);
  a.Play();
  b.Play();
  EXPECT_EQ(Sounding(Left(2000)), 0u);
}

TEST_F(MixerTest, VolumeIsHundredthsOfADecibel) {
  LoadTone(a, 48000, 2000, 1000);
  a.SetVolume(-600);  // 10^(-600/2000)
  a.Play();
  std::vector<float> out = Left(2000);
  // The tone repeats every 48 samples, and a step of 97 moves one sample further into the period
  // each time, so the checks do not keep hitting the same phase.
  for (size_t i = 0; i < 2000; i += 97) EXPECT_NEAR(out[i], source[i] / 32768.0 * 0.501187, 1e-6);
}

TEST_F(MixerTest, FrequencyScalesTheDuration) {
  LoadTone(a, 48000, 4800, 1000);
  a.Play();
  // Each render of 20000 frames is longer than the slowest case, 4800 * 48000 / 24000 = 9600, so
  // the count covers the sound up to its end.
  const size_t normal = Sounding(Left(20000));
  a.SetFrequency(96000);
  a.Play();
  const size_t doubled = Sounding(Left(20000));
  a.SetFrequency(24000);
  a.Play();
  const size_t halved = Sounding(Left(20000));
  EXPECT_EQ(normal, 4800u);
  EXPECT_NEAR(static_cast<double>(doubled), 2400, 2);
  EXPECT_NEAR(static_cast<double>(halved), 9600, 2);
  // A sound at another rate plays for its own duration.
  LoadTone(b, 22050, 2205, 1000);
  b.Play();
  // 2205 frames at 22050 Hz last 0.1 s, which is 4800 frames at 48000.
  EXPECT_NEAR(static_cast<double>(Sounding(Left(20000))), 4800, 3);
}

TEST_F(MixerTest, ALoopKeepsSoundingAcrossItsEnd) {
  LoadTone(a, 48000, 480, 1000);  // exactly ten periods of the tone
  a.SetLoopMode(true);
  a.Play();
  std::vector<float> out = Left(48000);
  EXPECT_EQ(a.IsPlay(), 1);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], source[i % 480] / 32768.0f) << i;
  // Resampled, the loop point is seamless too: no sample jumps further than
  // the tone itself does.
  a.SetFrequency(36000);
  a.Play();
  out = Left(48000);
  float largest = 0;
  for (size_t i = 1; i < out.size(); ++i) largest = std::max(largest, std::abs(out[i] - out[i - 1]));
  // The steepest step of a sine is amplitude * 2π * frequency / rate. At 36000 the tone drops to
  // 750 Hz, giving about 0.049, and a tenth is allowed on top. A gap at the loop point would
  // exceed it.
  EXPECT_LT(largest, 0.5f * 2 * M_PI * 750 / 48000 * 1.1);
  EXPECT_EQ(a.IsPlay(), 1);
}

TEST_F(MixerTest, ResampledToneKeepsItsAliasesFarBelowIt) {
  LoadTone(a, 48000, 48000, 1000);
  for (double ratio : {0.5, 0.73, 1.0001, 1.37, 2.0}) {
    SCOPED_TRACE(ratio);
    a.SetFrequency(static_cast<int32_t>(48000 * ratio));
    a.Play(9600);
    std::vector<float> out = Left(20000);
    // The frequency is set as a whole number, so the expected tone comes from GetFrequency: ratio
    // 1.0001 becomes 48004, which is 1000.08 Hz and not 1000.1.
    EXPECT_LT(AliasLevel(out, 48000, 1000 * a.GetFrequency() / 48000.0), -50);
  }
}

TEST_F(MixerTest, ACodedFormatRendersTheWaveMixAtItsPrecision) {
  ASSERT_EQ(device.SetWaveFormat(4 | 1), 0);  // 22050 Hz, 8-bit, stereo
  EXPECT_EQ(PublishedWaveMixer()->MixRate(), 22050);
  LoadTone(a, 22050, 22050, 440);
  a.Play();
  std::vector<float> out = Left(48000);
  // A 440 Hz tone still, now with 8-bit noise: well above it, well below 16-bit.
  const double level = AliasLevel(out, 48000, 440);
  EXPECT_LT(level, -25);
  // The lower bound matters as much as the upper: noise below it would mean that the mix was not
  // reduced to 8 bits.
  EXPECT_GT(level, -60);
  // One second of sound at the 22050 mix rate must still last one second, 48000 frames, at the
  // output.
  EXPECT_NEAR(static_cast<double>(Sounding(out)), 48000, 1);
}

TEST_F(MixerTest, VolumeChangesWhilePlayingDoNotClick) {
  LoadTone(a, 48000, 48000, 200);
  a.Play();
  std::vector<float> out;
  for (int block = 0; block < 20; ++block) {
    // -3000 is a gain of about 0.03. Applied at once near a crest it would jump by almost 0.5,
    // while the limit below is about 0.022, so the mixer has to spread the change over many
    // samples.
    a.SetVolume(block % 2 ? -3000 : 0);
    std::vector<float> part = Left(512);
    out.insert(out.end(), part.begin(), part.end());
  }
  float largest = 0;
  for (size_t i = 1; i < out.size(); ++i) largest = std::max(largest, std::abs(out[i] - out[i - 1]));
  EXPECT_LT(largest, 0.5 * 2 * M_PI * 200 / 48000 * 1.5 + 0.002);
}

// Run under ThreadSanitizer: the audio thread mixes while the main thread
// plays, stops, changes and releases sounds.
TEST_F(MixerTest, TheAudioThreadMixesWhileSoundsChange) {
  // Nothing is compared in this test; its outcome is that it runs to the end and that the
  // sanitizer reports no race.
  WriteFile("t.wav", PcmWave(44100, 2, Sine(44100, 2, 4410, 300)));
  std::atomic<bool> stop = false;
  std::thread audio([&] {
    while (!stop) output.Render(256);
  });
  std::vector<CSound> sounds(8);
  for (int round = 0; round < 200; ++round) {
    // 8 slots and 5 actions share no factor, so every slot meets every action within 40 rounds.
    // Many calls therefore reach slots that are empty, paused or already released.
    CSound& s = sounds[round % 8];
    switch (round % 5) {
      case 0: s.LoadWaveFile("t.wav"); break;
      case 1: s.Play(); break;
      case 2: s.SetFrequency(20000 + round * 100); break;
      case 3: s.SetVolume(-round * 10); break;
      case 4: round % 2 ? s.Release() : s.Pause(); break;
    }
    (void)s.GetPos();
  }
  // The thread uses `output` and `stop` by reference, so it must be joined before either goes
  // away; destroying a thread that is still joinable would end the program.
  stop = true;
  audio.join();
  CSound::ReleaseAll();
}

}  // namespace
}  // namespace tv::test
