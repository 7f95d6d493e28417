#include "sound/fluid_synth_sink.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sound/alsa_seq_sink.h"
#include "sound/music_devices.h"
#include "sound/offline_audio_output.h"
#include "tests/music/audio_fakes.h"

namespace tv {
namespace {

using test::Nap;

// Peak of what the synth gives over `ms` milliseconds of pulls.
float Peak(OfflineAudioOutput& out, int ms) {
  float peak = 0;
  for (int i = 0; i < ms; ++i) {
    for (float v : out.Render(static_cast<size_t>(out.SampleRate() / 1000))) peak = std::max(peak, std::fabs(v));
    Nap(1);
  }
  return peak;
}

TEST(FluidSynth, PlaysNotesIntoTheOutputAndFallsSilentAtVolumeZero) {
  std::string font = FindSoundFont();
  if (font.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  OfflineAudioOutput out(48000, 48);
  out.Open();
  FluidSynthSink synth(font, &out);
  synth.ShortMessage(0x90 | 60 << 8 | 100 << 16);  // before Open: dropped
  synth.Open(-1);
  EXPECT_LT(Peak(out, 50), 1e-4f);

  const uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  synth.LongMessage(gmOn, sizeof gmOn);
  synth.ShortMessage(0xC0 | 19 << 8);  // organ: holds its note
  synth.ShortMessage(0x90 | 60 << 8 | 100 << 16);
  EXPECT_GT(Peak(out, 100), 0.01f);
  for (uint32_t c = 0; c < 16; ++c) synth.ShortMessage(0xB0 | c | 7u << 8);
  Peak(out, 300);  // the reverb tail dies away
  EXPECT_LT(Peak(out, 50), 0.001f);
  synth.ShortMessage(0x90 | 67 << 8 | 100 << 16);
  synth.Close();  // detached: nothing more is heard
  EXPECT_EQ(Peak(out, 50), 0.0f);
  // Opened again (a new song after a release), it plays with a fresh state.
  synth.Open(-1);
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
