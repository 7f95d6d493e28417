// One audio file decoded as it is read: libsndfile for WAVE, FLAC, Ogg
// Vorbis and Opus, libmpg123 for MP3. Frames come out as interleaved stereo
// floats at the file's own rate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tv {

class TrackFile {
 public:
  virtual ~TrackFile() = default;
  virtual int Rate() const = 0;
  virtual int64_t Frames() const = 0;
  virtual bool Seek(int64_t frame) = 0;
  virtual size_t Read(float* out, size_t frames) = 0;
};

// Null when the file cannot be decoded. `exactLength`: count the frames of
// files that do not say (MP3 is read through once for it).
std::unique_ptr<TrackFile> OpenTrackFile(const std::string& hostPath, bool exactLength = false);

// Converts interleaved stereo from one rate to another as it streams.
class Resampler {
 public:
  Resampler(int from, int to);
  ~Resampler();
  bool Passthrough() const { return state_ == nullptr; }
  double Ratio() const { return ratio_; }
  // Consumes input frames from `in` (advancing *inFrames down to what was
  // left) and writes up to `outCapacity` frames; returns frames written.
  size_t Process(const float* in, size_t* inFrames, float* out, size_t outCapacity, bool last);

 private:
  void* state_ = nullptr;
  double ratio_ = 1.0;
};

}  // namespace tv
