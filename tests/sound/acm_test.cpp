// Compressed WAVE and MP3 through the converter: the header rules that
// decide which MP3 data is taken, and decoded sounds that keep their length.
#include "sound/acm.h"

#include <cmath>

#include "files/shift_jis.h"


#include "sound/wave_mixer.h"
#include "tests/sound/sound_fixture.h"

namespace tv::test {
namespace {

// Builds zeros behind a four-byte MPEG audio header. b1 ends the sync pattern and holds version
// and layer, b2 holds the bitrate index and the sample rate bits, and the top two bits of b3 are
// the channel mode.
Bytes Mp3Header(uint8_t b1, uint8_t b2, uint8_t b3, size_t size = 400) {
  Bytes b(size, 0);
  b[0] = 0xFF;
  b[1] = b1;
  b[2] = b2;
  b[3] = b3;
  return b;
}

// Every blockSize in the table is 144 * bitrate / rate rounded down, with the same factor for each
// version and layer: 144 * 128000 / 44100 = 417, 144 * 192000 / 48000 = 576, 144 * 32000 / 16000 =
// 288. A free bitrate gives 0 for both the byte rate and the block size.
TEST(Mp3Header, RecordFollowsTheFirstFrameHeader) {
  struct Case {
    const char* what;
    uint8_t b1, b2, b3;
    uint16_t channels;
    uint32_t rate, bytesPerSecond;
    uint16_t blockSize;
  };
  const Case cases[] = {
      {"MPEG-1 III 128k 44.1k joint stereo", 0xFB, 0x90, 0x64, 2, 44100, 16000, 417},
      {"MPEG-2 III 64k 22.05k mono", 0xF3, 0x80, 0xC4, 1, 22050, 8000, 417},
      {"MPEG-1 II 192k 48k", 0xFD, 0xA4, 0x00, 2, 48000, 24000, 576},
      {"MPEG-2 I 32k 16k", 0xF7, 0x18, 0xC0, 1, 16000, 4000, 288},
      {"free bitrate", 0xFB, 0x00, 0x00, 2, 44100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAcm acm;
    Bytes b = Mp3Header(c.b1, c.b2, c.b3);
    // The result is ignored on purpose: the record must be filled from the header even when
    // opening fails afterwards. It is read through a static call, so it has to be checked before
    // the next case opens its own data.
    acm.OpenMP3(b.data(), static_cast<uint32_t>(b.size()));  // silence: the decoder may refuse it
    const MpegLayer3WaveFormat& f = CAcm::Mp3Format();
    EXPECT_EQ(f.wfx.formatTag, 0x55);
    EXPECT_EQ(f.wfx.channels, c.channels);
    EXPECT_EQ(f.wfx.samplesPerSec, c.rate);
    EXPECT_EQ(f.wfx.avgBytesPerSec, c.bytesPerSecond);
    EXPECT_EQ(f.blockSize, c.blockSize);
    EXPECT_EQ(f.wfx.blockAlign, 1);
    // The extra bytes are the five fields after the wave format: id 2, flags 4, block size 2,
    // frames per block 2 and codec delay 2, together 12.
    EXPECT_EQ(f.wfx.extraSize, 12);
    EXPECT_EQ(f.id, 1);
    EXPECT_EQ(f.flags, 2u);
    EXPECT_EQ(f.framesPerBlock, 1);
    EXPECT_EQ(f.codecDelay, 1393);
  }
}

// One converter takes four refusals in a row: too few bytes, a wrong first byte, a reserved sample
// rate and a reserved layer. Apart from the changed part, each uses the header that the table
// above accepts as 128k joint stereo.
TEST(Mp3Header, DataTheRulesRefuse) {
  CAcm acm;
  Bytes short128 = Mp3Header(0xFB, 0x90, 0x64, 128);
  EXPECT_EQ(acm.OpenMP3(short128.data(), 128), 1);
  Bytes noSync = Mp3Header(0xFB, 0x90, 0x64);
  noSync[0] = 'I';
  EXPECT_EQ(acm.OpenMP3(noSync.data(), static_cast<uint32_t>(noSync.size())), 1);
  // 0x9C keeps the bitrate index of 0x90 but sets both sample rate bits, a value the MPEG header
  // reserves.
  Bytes rate3 = Mp3Header(0xFB, 0x9C, 0x64);
  EXPECT_EQ(acm.OpenMP3(rate3.data(), static_cast<uint32_t>(rate3.size())), 1);
  tv::testing::ClearLoggedErrors();
  // 0xF9 differs from 0xFB only in its layer bits, which become 00. The log is cleared just
  // before, so the message has to come from this call.
  Bytes layer0 = Mp3Header(0xF9, 0x90, 0x64);
  EXPECT_EQ(acm.OpenMP3(layer0.data(), static_cast<uint32_t>(layer0.size())), 1);
  EXPECT_TRUE(tv::testing::WasLogged("CAcm::Open MP3が無効なレイヤ"));
  // After a refusal the converter must look closed: no format, no size, and Convert reports 1
  // instead of writing output.
  EXPECT_FALSE(acm.IsOpen());
  EXPECT_EQ(acm.GetFormat(), nullptr);
  EXPECT_EQ(acm.GetSize(), 0u);
  uint8_t out[4];
  EXPECT_EQ(acm.Convert(out), 1);
}

using DecodeTest = SoundTest;

// Signal-to-noise ratio of `got` (16-bit PCM) against the source, in dB.
double Snr(const std::vector<int16_t>& want, const int16_t* got, size_t count) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < count; ++i) {
    signal += double(want[i]) * want[i];
    noise += (double(got[i]) - want[i]) * (double(got[i]) - want[i]);
  }
  // The floor on the noise keeps a perfect match finite; without it the division would be by zero.
  return 10 * std::log10(signal / std::max(noise, 1e-9));
}

// Gives the sample count from the fact chunk of a RIFF image, or `otherwise` if there is none. The
// walk starts at 12, behind the RIFF id, the size and the form type. The loop condition guarantees
// that id, length and the first data word can be read.
uint32_t FactCount(const Bytes& w, uint32_t otherwise) {
  for (size_t at = 12; at + 12 <= w.size();) {
    const uint32_t n = w[at + 4] | w[at + 5] << 8 | w[at + 6] << 16 | static_cast<uint32_t>(w[at + 7]) << 24;
    if (std::memcmp(&w[at], "fact", 4) == 0) return w[at + 8] | w[at + 9] << 8 | w[at + 10] << 16 | w[at + 11] << 24;
    // Chunks are padded to an even length: 5 data bytes advance by 8 + 5 + 1 = 14, and 20 data
    // bytes by 28.
    at += 8 + n + (n & 1);
  }
  return otherwise;
}

// Each codec has its own noise limit because the losses differ widely: float must come back almost
// exactly (80 dB), while GSM needs to reach only 5 dB.
TEST_F(DecodeTest, CompressedWaveBecomes16BitPcmOfTheExactLength) {
  struct Case {
    const char* what;
    int format, rate, channels;
    double minSnr;
  };
  const Case cases[] = {
      {"IMA ADPCM", SF_FORMAT_IMA_ADPCM, 22050, 1, 20},  {"MS ADPCM", SF_FORMAT_MS_ADPCM, 44100, 2, 20},
      {"u-law", SF_FORMAT_ULAW, 8000, 1, 30},            {"A-law", SF_FORMAT_ALAW, 8000, 2, 30},
      {"GSM 6.10", SF_FORMAT_GSM610, 8000, 1, 5},        {"G.721", SF_FORMAT_G721_32, 8000, 1, 15},
      {"float", SF_FORMAT_FLOAT, 48000, 2, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int frames = 8000;  // a whole number of blocks for every codec above
    const auto source = Sine(c.rate, c.channels, frames, 300);
    Bytes image = Encode(SF_FORMAT_WAV | c.format, c.rate, c.channels, source);
    ASSERT_FALSE(image.empty());
    CSound s;
    ASSERT_EQ(Load(s, image), 0);
    const WaveFormatEx& f = s.Buffer()->Format();
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.samplesPerSec, static_cast<uint32_t>(c.rate));
    // The length the file records (its writer may count a padded last block).
    EXPECT_EQ(s.Buffer()->Size(), FactCount(image, frames) * c.channels * 2);
    std::vector<int16_t> decoded(source.size());
    const float* samples = s.Buffer()->Block()->Samples();
    // Samples are floats with full scale at 1, so multiplying by 32768 brings them back to the
    // 16-bit scale of the source. Channels stay interleaved in both, which lets Snr compare index
    // by index.
    for (size_t i = 0; i < decoded.size(); ++i) decoded[i] = static_cast<int16_t>(std::lround(samples[i] * 32768));
    EXPECT_GT(Snr(source, decoded.data(), decoded.size()), c.minSnr);
  }
}

TEST_F(DecodeTest, Mp3IsDecodedFromItsFirstFrameAtTheRecordsFormat) {
  const auto source = Sine(44100, 2, 44100, 440);
  Bytes mp3 = Encode(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, source);
  ASSERT_GT(mp3.size(), 1000u);
  ASSERT_EQ(mp3[0], 0xFF);
  CSound s;
  ASSERT_EQ(Load(s, mp3, "t.mp3"), 0);
  const WaveFormatEx& f = s.Buffer()->Format();
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.samplesPerSec, 44100u);
  // The encoder's own header frame tells the decoder the exact length.
  EXPECT_EQ(s.Buffer()->Block()->frames, 44100u);
  EXPECT_EQ(s.GetPos(), 0);
  // A trailing ID3 version 1 tag is not decoded as audio.
  Bytes tagged = mp3;
  // An ID3v1 tag is the last 128 bytes of a file and begins with TAG. Taken for audio, it could
  // change the frame count, so the same 44100 is expected as without it.
  Bytes tag(128, 0);
  std::memcpy(tag.data(), "TAG", 3);
  tagged.insert(tagged.end(), tag.begin(), tag.end());
  CSound t;
  ASSERT_EQ(Load(t, tagged, "u.mp3"), 0);
  EXPECT_EQ(t.Buffer()->Block()->frames, 44100u);
}

// The format record is written by hand: the base fields, then an extra size of 12 and the fields
// id 1, flags 2, block size 0, one frame per block and a delay of 1393. The block size of 0 must
// not keep the stream from decoding to its full 22050 frames.
TEST_F(DecodeTest, Mp3InWaveAndMonoMp3) {
  const auto source = Sine(22050, 1, 22050, 440);
  Bytes mp3 = Encode(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1, source);
  Bytes fmt = FmtRecord(0x55, 1, 22050, 0);
  fmt[12] = 1;  // block alignment
  fmt[13] = 0;
  Put16(fmt, 12);
  Put16(fmt, 1);
  Put32(fmt, 2);
  Put16(fmt, 0);
  Put16(fmt, 1);
  Put16(fmt, 1393);
  CSound s;
  ASSERT_EQ(Load(s, Riff({{"fmt ", fmt}, {"data", mp3}})), 0);
  EXPECT_EQ(s.Buffer()->Format().channels, 1);
  EXPECT_EQ(s.Buffer()->Format().samplesPerSec, 22050u);
  EXPECT_EQ(s.Buffer()->Block()->frames, 22050u);
}

TEST_F(DecodeTest, Id3v2IsRefusedWithTheReasonLoggedBeforeThePartsLine) {
  Bytes mp3 = Encode(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, Sine(44100, 1, 4410, 440));
  // A complete but empty ID3v2 tag: ten header bytes with a size of 0. Valid MP3 data follows
  // directly, so the tag alone causes the refusal.
  Bytes tagged = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
  tagged.insert(tagged.end(), mp3.begin(), mp3.end());
  CSound s;
  EXPECT_EQ(Load(s, tagged, "t.mp3"), 3);
  const auto& log = tv::testing::LoggedErrors();
  // Exactly two entries are allowed and their order counts: first the specific reason, then the
  // general message that goes with result 3.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], Sjis("CSound::LoadWaveFile : ID3v2タグで始まるMP3ファイルには対応していない"));
  EXPECT_EQ(log[1], Sjis("CSound::LoadWaveFile : Waveファイルでない"));
}

TEST_F(DecodeTest, GarbageAfterAnMp3SyncByteIsRefusedOrSilent) {
  Bytes junk = Mp3Header(0xFB, 0x90, 0x64, 5000);
  // The product is shifted before it is cut to a byte, so the junk is the same on every run; i = 4
  // gives 31676 >> 3 = 3959, stored as 0x77.
  for (size_t i = 4; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 7919 >> 3);
  CSound s;
  int32_t r = Load(s, junk, "j.mp3");
  // Whether a decoder finds anything playable in the junk is left open. The load must end either
  // as a success or as "not a wave file", with no other code.
  EXPECT_TRUE(r == 0 || r == 3) << r;
}

}  // namespace
}  // namespace tv::test
