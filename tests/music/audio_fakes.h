// An audio output that mixes only when a test pulls, and track files made
// with libsndfile.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/audio_output.h"

namespace tv::test {

class FakeAudioOutput final : public AudioOutput {
 public:
  explicit FakeAudioOutput(int rate = 44100) : rate_(rate) {}
  int SampleRate() const override { return rate_; }
  void Attach(AudioStream* s) override {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_.push_back(s);
  }
  void Detach(AudioStream* s) override {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_.erase(std::remove(streams_.begin(), streams_.end(), s), streams_.end());
  }
  size_t Attached() {
    std::lock_guard<std::mutex> lock(mutex_);
    return streams_.size();
  }
  // One device period of `frames` frames.
  std::vector<float> Pull(size_t frames) {
    std::vector<float> out(frames * 2, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (AudioStream* s : streams_) s->MixInto(out.data(), frames);
    return out;
  }

 private:
  int rate_;
  std::mutex mutex_;
  std::vector<AudioStream*> streams_;
};

// A stereo file of `frames` frames holding `value` in both channels.
inline bool WriteTrackFile(const std::string& path, int rate, long frames, float value, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  std::vector<float> data(static_cast<size_t>(frames) * 2, value);
  sf_writef_float(f, data.data(), frames);
  sf_close(f);
  return true;
}

inline void Nap(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace tv::test
