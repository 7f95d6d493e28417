// The operations of a sound and of the sound registry, with their results.
#include "sound/wave_mixer.h"
#include "tests/sound/sound_fixture.h"

namespace tv::test {
namespace {

class SoundOps : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    WriteFile("tone.wav", PcmWave(48000, 1, Sine(48000, 1, 4800, 1000)));
    ASSERT_EQ(a.LoadWaveFile("tone.wav"), 0);
  }
  CSound a, b;
};

TEST_F(SoundOps, AFileLoadedTwiceIsDecodedOnceAndPlaysIndependently) {
  ASSERT_EQ(b.LoadWaveFile("tone.wav"), 0);
  EXPECT_EQ(a.Buffer()->Block(), b.Buffer()->Block());
  EXPECT_NE(a.Buffer(), b.Buffer());
  a.Play();
  EXPECT_EQ(a.IsPlay(), 1);
  EXPECT_EQ(b.IsPlay(), 0);
  b.Play();
  a.Release();
  EXPECT_EQ(b.IsPlay(), 1);
  EXPECT_EQ(Sounding(Left(9600)), 4800u);
  // The name decides sharing exactly: another spelling is read again.
  CSound c;
  ASSERT_EQ(c.LoadWaveFile("TONE.wav"), 0);
  EXPECT_NE(c.Buffer()->Block(), b.Buffer()->Block());
}

TEST_F(SoundOps, VolumeIsCheckedAndKept) {
  EXPECT_EQ(a.SetVolume(-10001), static_cast<int32_t>(0x80070057));
  EXPECT_EQ(a.SetVolume(1), static_cast<int32_t>(0x80070057));
  EXPECT_EQ(a.GetVolume(), 0);
  EXPECT_EQ(a.SetVolume(-2000), 0);
  EXPECT_EQ(a.GetVolume(), -2000);
  EXPECT_EQ(b.SetVolume(0), 1);
  tv::testing::ClearLoggedErrors();
  EXPECT_EQ(b.GetVolume(), 0);
  EXPECT_TRUE(tv::testing::WasLogged("CSound::GetVolumeに失敗"));
}

TEST_F(SoundOps, FrequencyLimitsAndTheFilesOwnRate) {
  const std::pair<int32_t, int32_t> cases[] = {{99, 2}, {100001, 2}, {-5, 2}, {100, 0}, {100000, 0}, {24000, 0}};
  for (auto [hz, result] : cases) EXPECT_EQ(a.SetFrequency(hz), result) << hz;
  EXPECT_EQ(a.GetFrequency(), 24000);
  EXPECT_EQ(a.SetFrequency(0), 0);
  EXPECT_EQ(a.GetFrequency(), 48000);
  EXPECT_EQ(b.SetFrequency(1000), 1);
  EXPECT_EQ(b.GetFrequency(), -1);
}

TEST_F(SoundOps, PositionsAreBytesOfTheBuffersFormat) {
  EXPECT_EQ(b.GetPos(), -1);
  EXPECT_EQ(b.SetPos(0), 1);
  a.Play();
  output.Render(1000);
  EXPECT_EQ(a.GetPos(), 2000);  // 16-bit mono
  EXPECT_EQ(a.SetPos(9598), 0);
  EXPECT_EQ(a.SetPos(9600), 2);
  EXPECT_EQ(a.SetPos(-1), 2);
  output.Render(2);
  EXPECT_EQ(a.IsPlay(), 0);  // ended
  EXPECT_EQ(a.GetPos(), 0);
  EXPECT_EQ(a.Play(4000), 0);
  EXPECT_EQ(a.GetPos(), 4000);
}

TEST_F(SoundOps, StopRewindsAndPauseKeepsThePosition) {
  a.Play();
  output.Render(100);
  a.Stop();
  EXPECT_EQ(a.GetPos(), 0);
  a.Play();
  output.Render(100);
  EXPECT_EQ(a.Pause(), 0);
  EXPECT_EQ(a.IsPlay(), 0);
  EXPECT_EQ(a.GetPos(), 200);
  output.Render(100);
  EXPECT_EQ(a.GetPos(), 200);
  // A paused sound is not playing, so stop leaves it paused.
  a.Stop();
  EXPECT_EQ(a.PauseCount(), 1);
  EXPECT_EQ(a.Replay(), 0);
  EXPECT_EQ(a.IsPlay(), 1);
  EXPECT_EQ(a.GetPos(), 200);
}

TEST_F(SoundOps, PausesNest) {
  a.Play();
  a.Pause();
  a.Pause();
  EXPECT_EQ(a.PauseCount(), 2);
  a.Replay();
  EXPECT_EQ(a.IsPlay(), 0);
  a.Replay();
  EXPECT_EQ(a.IsPlay(), 1);
  EXPECT_EQ(a.Replay(), 0);  // nothing to resume
  // Pausing a stopped sound counts nothing; Play clears the count.
  a.Stop();
  a.Pause();
  EXPECT_EQ(a.PauseCount(), 0);
  a.Play();
  a.Pause();
  a.Pause();
  a.Play();
  EXPECT_EQ(a.PauseCount(), 0);
}

TEST_F(SoundOps, LoadClearsTheLoopFlagAndReleaseEmptiesTheSlot) {
  a.SetLoopMode(true);
  ASSERT_EQ(a.LoadWaveFile("tone.wav"), 0);
  EXPECT_FALSE(a.Loop());
  a.Play();
  a.Release();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_TRUE(a.Name().empty());
  EXPECT_EQ(a.Play(), 1);
  EXPECT_EQ(Sounding(Left(512)), 0u);
}

TEST_F(SoundOps, AllOperationsWalkEveryRegisteredSound) {
  ASSERT_EQ(b.LoadWaveFile("tone.wav"), 0);
  a.Play();
  b.Play();
  CSound::PauseAll();
  EXPECT_EQ(a.IsPlay() + b.IsPlay(), 0);
  CSound::ReplayAll();
  EXPECT_EQ(a.IsPlay() + b.IsPlay(), 2);
  CSound::ReleaseAll();
  EXPECT_TRUE(a.IsEmpty() && b.IsEmpty());
}

TEST_F(SoundOps, LostBuffersAreReloadedByPlayAndOnActivation) {
  ASSERT_EQ(b.LoadWaveFile("tone.wav"), 0);
  PublishedWaveMixer()->LoseAllBuffers();
  EXPECT_TRUE(a.Buffer()->GetStatus() & kBufferLost);
  // Play reloads a lost buffer but does not start it.
  EXPECT_EQ(a.Play(), 0);
  EXPECT_FALSE(a.IsEmpty());
  EXPECT_EQ(a.IsPlay(), 0);
  EXPECT_FALSE(a.Buffer()->GetStatus() & kBufferLost);
  // b is still lost; the activation hook restores it, as a duplicate of a.
  device.OnMessage(0, wm::kActivateApp, 1, 0);
  EXPECT_FALSE(b.Buffer()->GetStatus() & kBufferLost);
  EXPECT_EQ(a.Buffer()->Block(), b.Buffer()->Block());
  EXPECT_EQ(b.Play(), 0);
  EXPECT_EQ(b.IsPlay(), 1);
}

TEST_F(SoundOps, RestoreResults) {
  EXPECT_EQ(a.Restore(), 0);  // not lost: nothing happens
  EXPECT_EQ(b.Restore(), 0);  // no name: stays empty
  EXPECT_TRUE(b.IsEmpty());
  // A lost sound whose file has gone gives the load's result.
  PublishedWaveMixer()->LoseAllBuffers();
  std::filesystem::remove(folder.Path("tone.wav"));
  EXPECT_EQ(a.Restore(), 1);
  EXPECT_TRUE(a.IsEmpty());
}

TEST_F(SoundOps, ANewFormatCodeReleasesEverySound) {
  EXPECT_EQ(device.SetWaveFormat(7), 0);
  EXPECT_FALSE(a.IsEmpty());
  EXPECT_EQ(device.SetWaveFormat(5), 0);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(device.FormatCode(), 5);
  EXPECT_EQ(PublishedWaveMixer()->MixRate(), 22050);
  // A code no format has falls back to the device's own format.
  EXPECT_EQ(device.SetWaveFormat(99), 0);
  EXPECT_EQ(device.FormatCode(), 7);
  EXPECT_EQ(PublishedWaveMixer()->MixRate(), 48000);
  // The output that music shares stays where it was.
  EXPECT_EQ(SharedAudioOutput(), &output);
  EXPECT_TRUE(output.IsOpen());
}

TEST_F(SoundOps, ARemovedDeviceIsReopenedAtActivation) {
  output.SimulateRemoval();
  device.OnMessage(0, wm::kActivateApp, 0, 0);
  EXPECT_TRUE(output.Removed());
  device.OnMessage(0, wm::kActivateApp, 1, 0);
  EXPECT_FALSE(output.Removed());
  EXPECT_FALSE(a.IsEmpty());  // the samples are ours: nothing was lost
}

}  // namespace
}  // namespace tv::test
