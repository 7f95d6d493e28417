// The audio converter: compressed WAVE encodings and MP3 turned into 16-bit
// PCM once, at load time, straight into the sound's sample block. Compressed
// WAVE goes to libsndfile, MPEG audio to libmpg123, both from memory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "sound/wave_format.h"

namespace tv {

class AcmDecoder;

class CAcm {
 public:
  CAcm();
  ~CAcm();
  CAcm(const CAcm&) = delete;
  CAcm& operator=(const CAcm&) = delete;

  // `format` is the whole format record (a "fmt " chunk's contents).
  // 0, or 1 not convertible, 2 stream cannot be opened, 3 size cannot be
  // estimated, 4 size 0.
  int Open(std::span<const uint8_t> format, const uint8_t* data, uint32_t size);
  // 0 or 1 (not an MP3 these rules accept), or the result of Open.
  int OpenMP3(const uint8_t* data, uint32_t size);
  const WaveFormatEx* GetFormat() const { return open_ ? &target_ : nullptr; }
  uint32_t GetSize() const { return open_ ? targetSize_ : 0; }
  bool IsOpen() const { return open_; }
  // Holds the output to the file's own sample count where it records one
  // (block codecs pad their last block).
  void LimitFrames(uint32_t frames);
  // 0, 1 not open, 3 failed. `destination` holds GetSize() bytes.
  int Convert(uint8_t* destination);
  void Close();

  // The record OpenMP3 last built.
  static const MpegLayer3WaveFormat& Mp3Format();

 private:
  std::unique_ptr<AcmDecoder> decoder_;
  WaveFormatEx target_;
  uint32_t targetSize_ = 0;
  bool open_ = false;
};

// What one converter backend does: learn the output format and exact size,
// then decode the whole input.
class AcmDecoder {
 public:
  virtual ~AcmDecoder() = default;
  // 0, or Open's codes 1..4.
  virtual int Open(std::span<const uint8_t> format, const uint8_t* data, uint32_t size) = 0;
  virtual uint32_t Rate() const = 0;
  virtual uint16_t Channels() const = 0;
  virtual uint64_t Frames() const = 0;
  // Decodes up to `frames` frames of 16-bit samples; the count decoded, or
  // -1 when nothing could be decoded.
  virtual int64_t Decode(int16_t* out, uint64_t frames) = 0;
};

std::unique_ptr<AcmDecoder> MakeSndfileDecoder();
std::unique_ptr<AcmDecoder> MakeMpg123Decoder();

}  // namespace tv
