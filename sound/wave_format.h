// The wave format record as RIFF files store it, and the result codes of the
// buffered sound interface that scripts and plug-ins see.
#pragma once

#include <cstdint>

namespace tv {

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatMpegLayer3 = 0x55;

// 18 bytes, little-endian, as in a "fmt " chunk.
#pragma pack(push, 1)
struct WaveFormatEx {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
};
static_assert(sizeof(WaveFormatEx) == 18);

// The MPEG Layer-3 record (30 bytes).
struct MpegLayer3WaveFormat {
  WaveFormatEx wfx;
  uint16_t id = 0;
  uint32_t flags = 0;
  uint16_t blockSize = 0;
  uint16_t framesPerBlock = 0;
  uint16_t codecDelay = 0;
};
static_assert(sizeof(MpegLayer3WaveFormat) == 30);
#pragma pack(pop)

// 16-bit PCM of the given rate and channels.
inline WaveFormatEx Pcm16Format(uint32_t rate, uint16_t channels) {
  WaveFormatEx f;
  f.formatTag = kWaveFormatPcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<uint16_t>(channels * 2);
  f.bitsPerSample = 16;
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

// Results of buffer operations, as the platform numbers them (signed).
constexpr int32_t kDsOk = 0;
constexpr int32_t kDsErrBufferLost = static_cast<int32_t>(0x88780096u);
constexpr int32_t kDsErrInvalidParam = static_cast<int32_t>(0x80070057u);
constexpr int32_t kDsErrGeneric = static_cast<int32_t>(0x80004005u);

// Limits of a buffer and of its frequency.
constexpr uint32_t kBufferSizeMin = 4;
constexpr uint32_t kBufferSizeMax = 0x0FFFFFFF;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;

}  // namespace tv
