/*
 * Picks a decoder backend by format tag and asks it for the output size before anything is
 * decoded. OpenMP3 has no format record to start from, so it builds one from the first frame
 * header and passes it to Open. A caller opens, allocates GetSize() bytes, having called
 * LimitFrames first if the output is to be shorter, and then calls Convert. The backends keep a
 * pointer to the input, which must therefore outlive Convert.
 */
#include "sound/acm.h"

#include <cstring>

#include "files/shift_jis.h"
#include "frame/error_log.h"

namespace tv {
namespace {

// Shared by all CAcm objects: each accepted OpenMP3 overwrites it.
MpegLayer3WaveFormat gMp3Format;

// kbit/s by [MPEG-2][layer - 1][index]; MPEG-2 layers II and III share a row.
constexpr uint16_t kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr uint32_t kRates[2][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}};

}  // namespace

CAcm::CAcm() = default;
CAcm::~CAcm() { Close(); }

const MpegLayer3WaveFormat& CAcm::Mp3Format() { return gMp3Format; }

int CAcm::Open(std::span<const uint8_t> format, const uint8_t* data, uint32_t size) {
  Close();
  WaveFormatEx source;
  std::memcpy(&source, format.data(), std::min(format.size(), sizeof source));
  decoder_ = source.formatTag == kWaveFormatMpegLayer3 ? MakeMpg123Decoder() : MakeSndfileDecoder();
  int r = decoder_->Open(format, data, size);
  if (r != 0) {
    decoder_.reset();
    return r;
  }
  // Two bytes per sample, summed in 64 bits: 44100 stereo frames give 176400 bytes. The sum has to
  // fit the 32-bit targetSize_.
  const uint64_t bytes = decoder_->Frames() * decoder_->Channels() * 2;
  if (bytes > 0xFFFFFFFFu) {
    decoder_.reset();
    return 3;
  }
  if (bytes == 0) {
    decoder_.reset();
    return 4;
  }
  target_ = Pcm16Format(decoder_->Rate(), decoder_->Channels());
  targetSize_ = static_cast<uint32_t>(bytes);
  open_ = true;
  return 0;
}

int CAcm::OpenMP3(const uint8_t* data, uint32_t size) {
  if (size < 129 || data[0] != 0xFF) return 1;
  const uint8_t b1 = data[1], b2 = data[2], b3 = data[3];
  const int l = (b1 >> 1) & 3;
  if (l == 0) {
    ErrorLog(Sjis("CAcm::Open MP3が無効なレイヤ"));
    return 1;
  }
  // The header counts layers backwards: bits of 1 mean layer III, so 4 - 1 = 3 and table row 2.
  const int layer = 4 - l;
  const int mpeg2 = (b1 & 0x08) ? 0 : 1;
  const uint32_t bitrate = kBitrates[mpeg2][layer - 1][b2 >> 4];
  const uint32_t rate = kRates[mpeg2][(b2 >> 2) & 3];
  if (rate == 0) return 1;  // the block size would divide by zero

  MpegLayer3WaveFormat& f = gMp3Format;
  f = MpegLayer3WaveFormat{};
  f.wfx.formatTag = kWaveFormatMpegLayer3;
  f.wfx.channels = (b3 >> 6) == 3 ? 1 : 2;
  f.wfx.samplesPerSec = rate;
  f.wfx.avgBytesPerSec = bitrate * 1000 / 8;
  f.wfx.blockAlign = 1;
  f.wfx.bitsPerSample = 0;
  f.wfx.extraSize = 12;
  f.id = 1;
  f.flags = 2;
  // Bytes in one frame, rounded down: 128 kbit/s at 44100 Hz gives 18432000 / 44100 = 417.
  f.blockSize = static_cast<uint16_t>(144000 * bitrate / rate);
  f.framesPerBlock = 1;
  f.codecDelay = 1393;

  // An ID3v1 tag fills the last 128 bytes and is not audio. The size check at the top keeps this
  // read in range and leaves at least one byte.
  if (std::memcmp(data + size - 128, "TAG", 3) == 0) size -= 128;
  // The stream is handed over from its first frame header on, so the first
  // frame is decoded too.
  return Open({reinterpret_cast<const uint8_t*>(&f), sizeof f}, data, size);
}

void CAcm::LimitFrames(uint32_t frames) {
  // Only ever shortens the output; the product is taken in 64 bits so that a huge count cannot
  // wrap and pass as small.
  if (open_ && frames > 0 && static_cast<uint64_t>(frames) * target_.blockAlign < targetSize_)
    targetSize_ = frames * target_.blockAlign;
}

int CAcm::Convert(uint8_t* destination) {
  if (!open_) return 1;
  const uint64_t frames = targetSize_ / target_.blockAlign;
  int64_t got = decoder_->Decode(reinterpret_cast<int16_t*>(destination), frames);
  if (got < 0) return 3;
  const uint64_t done = static_cast<uint64_t>(got) * target_.blockAlign;
  // A stream that ends early leaves silence, not stale memory, in the rest of the buffer.
  if (done < targetSize_) std::memset(destination + done, 0, targetSize_ - done);
  return 0;
}

void CAcm::Close() {
  decoder_.reset();
  open_ = false;
  targetSize_ = 0;
}

}  // namespace tv
