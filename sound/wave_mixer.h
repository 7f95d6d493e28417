// Our own buffered mixing: sound buffers that hold whole decoded sounds
// (duplicates share one block of samples), and the stream that mixes every
// playing buffer into the audio output. Buffers are driven from the main
// thread; the audio thread mixes them under one short lock that the main
// thread holds only to read or change a few fields.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/audio_output.h"
#include "sound/resampler.h"
#include "sound/wave_format.h"

namespace tv {

class WaveMixer;

// Samples of one loaded sound as the mixer reads them: floats, one or two
// channels, with zero guard frames on both sides.
struct SampleBlock {
  WaveFormatEx format;  // the buffer's own format
  uint32_t bytes = 0;
  uint32_t frames = 0;
  int channels = 1;     // in `storage`
  std::unique_ptr<float[]> storage;
  const float* Samples() const { return storage.get() + resample::kGuard * channels; }
  float* Samples() { return storage.get() + resample::kGuard * channels; }
};

// What GetStatus reports.
constexpr uint32_t kBufferPlaying = 1;
constexpr uint32_t kBufferLost = 2;

class WaveBuffer {
 public:
  WaveBuffer(WaveMixer& mixer, std::shared_ptr<SampleBlock> block);
  WaveBuffer(const WaveBuffer&) = delete;
  WaveBuffer& operator=(const WaveBuffer&) = delete;

  // Results are the platform's codes (kDsOk, kDsErr...).
  int32_t Play(bool loop);
  int32_t Stop();  // keeps the position
  int32_t SetCurrentPosition(uint32_t bytes);
  int32_t GetCurrentPosition(uint32_t* bytes) const;
  uint32_t GetStatus() const;
  int32_t SetVolume(int32_t volume);  // 1/100 dB, -10000..0
  int32_t GetVolume(int32_t* volume) const;
  int32_t SetFrequency(uint32_t hz);  // 0: the format's own rate
  int32_t GetFrequency(uint32_t* hz) const;
  // The whole buffer as bytes of its format, to fill once.
  int32_t Lock(uint8_t** data, uint32_t* size);
  int32_t Unlock();
  int32_t Restore();
  const WaveFormatEx& Format() const { return block_->format; }
  uint32_t Size() const { return block_->bytes; }
  const std::shared_ptr<SampleBlock>& Block() const { return block_; }
  WaveMixer& Mixer() const { return mixer_; }

 private:
  friend class WaveMixer;
  WaveMixer& mixer_;
  std::shared_ptr<SampleBlock> block_;
  std::vector<uint8_t> locked_;
  // Guarded by the mixer's lock.
  resample::Cursor cursor_;
  float targetGain_ = 1.0f;
  int32_t volume_ = 0;
  uint32_t frequency_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
};

class WaveMixer : public AudioStream {
 public:
  explicit WaveMixer(int outputRate);
  ~WaveMixer() override;

  // A buffer of `bytes` bytes in a PCM format, silent until filled; null
  // when the format or size is one no buffer can have.
  WaveBuffer* CreateBuffer(const WaveFormatEx& format, uint32_t bytes);
  // A buffer sharing the original's samples, playing on its own.
  WaveBuffer* Duplicate(const WaveBuffer& original);
  void ReleaseBuffer(WaveBuffer* buffer);

  // Renders the wave mix in a coded format (bit 0 stereo, bit 1 16-bit,
  // bits 2-3 rate 11025 x (n + 1)) before it joins the output; 7 mixes at
  // the output's own format. False for a code outside 0..15.
  bool SetFormatCode(int32_t code);
  int MixRate() const { return mixRate_; }
  int OutputRate() const { return outputRate_; }

  // Test seam: the platform took every buffer's memory.
  void LoseAllBuffers();

  void MixInto(float* out, size_t frames) override;

  // Frames mixed per pass (the caller's period is split into these).
  static constexpr int kMaxBlock = 1024;

 private:
  friend class WaveBuffer;
  void MixVoices(float* out, int frames);
  void MixVoice(WaveBuffer& b, float* out, int frames);
  void MixCoded(float* out, int frames);
  uint64_t StepFor(uint32_t frequency) const;

  mutable std::mutex lock_;
  std::vector<WaveBuffer*> buffers_;
  const int outputRate_;
  int mixRate_;
  // The coded format's pass: mixed at its rate and precision, then
  // resampled to the output.
  bool coded_ = false;
  bool codedStereo_ = true;
  bool coded16_ = true;
  std::vector<float> codedFrames_;
  size_t codedFill_ = 0;
  resample::Cursor codedCursor_;
};

// Builds the float samples from bytes of a PCM format (any width up to 32
// bits; channels past the second are dropped).
void DecodePcm(const WaveFormatEx& format, const uint8_t* bytes, SampleBlock& block);
// Whether a buffer can have this format.
bool IsPlayableFormat(const WaveFormatEx& format);

}  // namespace tv
