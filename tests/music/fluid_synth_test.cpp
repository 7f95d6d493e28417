#include "sound/fluid_synth_sink.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sound/alsa_seq_sink.h"
#include "sound/music_devices.h"
#include "tests/music/audio_fakes.h"

namespace tv {
namespace {

using test::FakeAudioOutput;
using test::Nap;

// Peak of what the synth gives over `ms` milliseconds of pulls.
float Peak(FakeAudioOutput& out, int ms) {
  float peak = 0;
  for (int i = 0; i < ms; ++i) {
    for (float v : out.Pull(out.SampleRate() / 1000)) peak = std::max(peak, std::fabs(v));
    Nap(1);
  }
  return peak;
}

TEST(FluidSynth, PlaysNotesIntoTheOutputAndFallsSilentAtVolumeZero) {
  std::string font = FindSoundFont();
  if (font.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  FakeAudioOutput out(48000);
  FluidSynthSink synth(font, &out);
  synth.ShortMessage(0x90 | 60 << 8 | 100 << 16);  // before Open: dropped
  EXPECT_EQ(out.Attached(), 0u);
  synth.Open(-1);
  ASSERT_EQ(out.Attached(), 1u);
  EXPECT_LT(Peak(out, 50), 1e-4f);

  const uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  synth.LongMessage(gmOn, sizeof gmOn);
  synth.ShortMessage(0xC0 | 19 << 8);  // organ: holds its note
  synth.ShortMessage(0x90 | 60 << 8 | 100 << 16);
  EXPECT_GT(Peak(out, 100), 0.01f);
  for (uint32_t c = 0; c < 16; ++c) synth.ShortMessage(0xB0 | c | 7u << 8);
  Peak(out, 300);  // the reverb tail dies away
  EXPECT_LT(Peak(out, 50), 0.001f);
  synth.Close();
  EXPECT_EQ(out.Attached(), 0u);
  // Opened again (a new song after a release), it plays with a fresh state.
  synth.Open(-1);
  ASSERT_EQ(out.Attached(), 1u);
  synth.ShortMessage(0x90 | 64 << 8 | 100 << 16);
  EXPECT_GT(Peak(out, 100), 0.01f);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(MidiSinks, ANamedPortThatIsNotThereGivesNoSink) {
  EXPECT_EQ(AlsaSeqSink::Connect("no-such-client-of-tamvero"), nullptr);
}

}  // namespace
}  // namespace tv
