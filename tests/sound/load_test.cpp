// What a load gives for good and broken files: the result, the message, and
// what the slot holds afterwards.
#include "sound/wave_mixer.h"
#include "tests/sound/sound_fixture.h"

namespace tv::test {
namespace {

using LoadTest = SoundTest;

// Mono 16-bit samples as raw bytes, two per frame, so 100 frames fill a data chunk of 200 bytes.
Bytes Pcm16Data(int frames) { return SampleBytes(Sine(22050, 1, frames, 440)); }

// The message is checked along with the result because one code can have several causes: 6 stands
// both for a data chunk that cannot be reached and for an unsupported encoding.
struct BrokenCase {
  const char* what;
  Bytes image;
  int32_t result;
  const char* message;  // UTF-8
};

TEST_F(LoadTest, BrokenFilesGiveTheirCodeAndMessageAndLeaveTheSlotEmpty) {
  const Bytes fmt = FmtRecord(1, 1, 22050, 16), data = Pcm16Data(100);
  Bytes noFormType = Riff({{"fmt ", fmt}, {"data", data}});
  // Byte 8 is the first letter of the form type, so WAVE becomes XAVE while the RIFF id stays
  // intact.
  noFormType[8] = 'X';
  Bytes zeroChannels = fmt;
  // Byte 2 is the low byte of the channel count, which goes from 1 to 0. Bytes 4 to 7, changed
  // below, are the sample rate.
  zeroChannels[2] = 0;
  Bytes absurdRate = fmt;
  absurdRate[4] = absurdRate[5] = absurdRate[6] = absurdRate[7] = 0xFF;
  Bytes oddTag = FmtRecord(0x1234, 1, 22050, 16);
  // An extra size of 0 completes the record, so the load gets past the fmt checks and fails on the
  // unknown tag itself.
  Put16(oddTag, 0);
  Bytes lyingExtra = FmtRecord(2, 1, 22050, 4);
  Put16(lyingExtra, 200);  // claims 200 bytes that the chunk does not have
  // The codes follow the stage that fails: 2 opening, 3 file type, 4 fmt chunk, 6 data chunk or
  // encoding, 7 buffer creation. A fmt chunk that claims the whole file still yields its record,
  // but the data chunk then lies inside it and is not found, hence 6. Data placed before fmt gives
  // 6 as well.
  const std::vector<BrokenCase> cases = {
      {"empty image", {}, 2, "CSound::LoadWaveFile : mmioOpenの失敗"},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, 3, "CSound::LoadWaveFile : Waveファイルでない"},
      {"RIFF of another form", noFormType, 3, "CSound::LoadWaveFile : Waveファイルでない"},
      {"no fmt chunk", Riff({{"data", data}}), 4, "CSound::LoadWaveFile : fmtチャンクが指定できない"},
      {"fmt shorter than its record", Riff({{"fmt ", Bytes(fmt.begin(), fmt.begin() + 12)}, {"data", data}}), 4,
       "CSound::LoadWaveFile : fmtチャンクが指定できない"},
      {"extra size past the chunk", Riff({{"fmt ", lyingExtra}, {"data", data}}), 4,
       "CSound::LoadWaveFile : fmtチャンクが指定できない"},
      {"no data chunk", Riff({{"fmt ", fmt}}), 6, "CSound::LoadWaveFile : データチャンクに行けない"},
      {"data before fmt", Riff({{"data", data}, {"fmt ", fmt}}), 6, "CSound::LoadWaveFile : データチャンクに行けない"},
      {"fmt chunk claiming the whole file", Riff({{"fmt ", fmt, 0x7FFFFFF0}, {"data", data}}), 6,
       "CSound::LoadWaveFile : データチャンクに行けない"},
      {"unknown encoding", Riff({{"fmt ", oddTag}, {"data", data}}), 6, "CSound::非対応のWAVE FORMAT"},
      {"zero channels", Riff({{"fmt ", zeroChannels}, {"data", data}}), 7, "CSound::LoadWaveのCreateSoundBuffer()で失敗！"},
      {"absurd rate", Riff({{"fmt ", absurdRate}, {"data", data}}), 7, "CSound::LoadWaveのCreateSoundBuffer()で失敗！"},
      {"empty data", Riff({{"fmt ", fmt}, {"data", {}}}), 7, "CSound::LoadWaveのCreateSoundBuffer()で失敗！"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases share a message, so an entry left from the case before would satisfy the
    // check.
    tv::testing::ClearLoggedErrors();
    CSound s;
    // Looping is switched on first so that the check below proves the failed load put it back.
    s.SetLoopMode(true);
    EXPECT_EQ(Load(s, c.image), c.result);
    EXPECT_TRUE(tv::testing::WasLogged(c.message));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.Name().empty());
    EXPECT_FALSE(s.Loop());
    EXPECT_EQ(s.Play(), 1);
  }
}

TEST_F(LoadTest, DataRunningPastTheFilePlaysTheBytesPresent) {
  CSound s;
  const Bytes data = Pcm16Data(100);
  EXPECT_EQ(Load(s, Riff({{"fmt ", FmtRecord(1, 1, 22050, 16)}, {"data", data, 0x7FFFFFFF}})), 0);
  ASSERT_FALSE(s.IsEmpty());
  // The size comes from the 200 bytes in the file and not from the length the chunk claims.
  EXPECT_EQ(s.Buffer()->Size(), 200u);
  EXPECT_EQ(s.Buffer()->Block()->frames, 100u);
}

TEST_F(LoadTest, PcmKeepsItsOwnFormatAndChunksAreFoundPastOthers) {
  // 8-bit stereo at 11025 Hz, with a LIST chunk of odd size before the data.
  Bytes data = {0x80, 0xFF, 0x00, 0x80};
  CSound s;
  // The LIST chunk holds 5 bytes and RIFF chunks start at even offsets, so the search has to skip
  // a pad byte as well to land on the data chunk.
  ASSERT_EQ(Load(s, Riff({{"fmt ", FmtRecord(1, 2, 11025, 8)}, {"LIST", Bytes(5, 'x')}, {"data", data}})), 0);
  const WaveFormatEx& f = s.Buffer()->Format();
  EXPECT_EQ(f.bitsPerSample, 8);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.samplesPerSec, 11025u);
  EXPECT_EQ(s.GetFrequency(), 11025);
  const float* samples = s.Buffer()->Block()->Samples();
  // 8-bit PCM is unsigned with its zero at 128: 0x80 gives 0, 0xFF gives 127/128 and 0x00 gives
  // -1.
  EXPECT_EQ(samples[0], 0.0f);
  EXPECT_EQ(samples[1], 127.0f / 128);
  EXPECT_EQ(samples[2], -1.0f);
}

TEST_F(LoadTest, WidePcmIsReadAtFullPrecision) {
  // 24-bit mono: 0x400000 is +0.5, 0xC00000 is -0.5.
  CSound s;
  // Samples are three bytes, lowest first. 0x400000 / 0x800000 is 0.5, and the top bit of 0xC00000
  // is the sign, so it has to be extended to give -0.5.
  ASSERT_EQ(Load(s, Riff({{"fmt ", FmtRecord(1, 1, 48000, 24)}, {"data", {0, 0, 0x40, 0, 0, 0xC0}}})), 0);
  const float* samples = s.Buffer()->Block()->Samples();
  EXPECT_EQ(samples[0], 0.5f);
  EXPECT_EQ(samples[1], -0.5f);
}

TEST_F(LoadTest, AMissingFileIsAReadError) {
  CSound s;
  EXPECT_EQ(s.LoadWaveFile("nothing.wav"), 1);
  // The file name stands between the two halves of the message with no separator.
  EXPECT_TRUE(tv::testing::WasLogged("CSound::LoadWaveFilenothing.wavのファイル読み込み時のエラー"));
}

// A result of 0 does not prove that the slot holds a sound: with the device terminated the load
// succeeds, yet the slot stays empty and Play returns 1. None of this may log an error.
TEST_F(LoadTest, WithoutADeviceLoadsSucceedSilentlyAndPlaysReportAnEmptySlot) {
  device.Terminate();
  WriteFile("a.wav", PcmWave(22050, 1, Sine(22050, 1, 100, 440)));
  CSound s;
  EXPECT_EQ(s.LoadWaveFile("a.wav"), 0);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Play(), 1);
  EXPECT_TRUE(tv::testing::LoggedErrors().empty());
}

TEST(SoundDevice, NoOutputMeansNoDevice) {
  OfflineAudioOutput output;
  // The failure is set before Initialize, which must then return 2 and leave neither a mixer nor
  // an output published for others to pick up.
  output.FailOpen(true);
  CDirectSound device(output);
  tv::testing::ClearLoggedErrors();
  EXPECT_EQ(device.Initialize(0), 2);
  EXPECT_TRUE(tv::testing::WasLogged("CDirectSound objectの作成に失敗"));
  EXPECT_EQ(PublishedWaveMixer(), nullptr);
  EXPECT_EQ(SharedAudioOutput(), nullptr);
}

}  // namespace
}  // namespace tv::test
