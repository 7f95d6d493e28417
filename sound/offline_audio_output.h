// An audio output without a device: it mixes its streams only when asked,
// so tests read exactly what a device would have been given.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "sound/audio_device.h"

namespace tv {

class OfflineAudioOutput : public AudioDevice {
 public:
  explicit OfflineAudioOutput(int rate = 48000, int periodFrames = 512) : rate_(rate), period_(periodFrames) {}

  int SampleRate() const override { return rate_; }
  void Attach(AudioStream* stream) override {
    std::lock_guard hold(lock_);
    if (std::find(streams_.begin(), streams_.end(), stream) == streams_.end()) streams_.push_back(stream);
  }
  void Detach(AudioStream* stream) override {
    std::lock_guard hold(lock_);
    std::erase(streams_, stream);
  }
  bool Open() override {
    if (failOpen_) return false;
    open_ = true;
    removed_ = false;
    return true;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool Removed() const override { return removed_; }
  int PeriodFrames() const override { return period_; }

  // `frames` stereo frames as the device would get them, in periods.
  std::vector<float> Render(size_t frames) {
    std::vector<float> out(2 * frames, 0.0f);
    std::lock_guard hold(lock_);
    if (!open_) return out;
    for (size_t at = 0; at < frames; at += static_cast<size_t>(period_)) {
      const size_t n = std::min(frames - at, static_cast<size_t>(period_));
      for (AudioStream* s : streams_) s->MixInto(out.data() + 2 * at, n);
    }
    return out;
  }

  // What the system can do to a device.
  void SimulateRemoval() { removed_ = true; }
  void FailOpen(bool fail) { failOpen_ = fail; }

 private:
  std::mutex lock_;
  std::vector<AudioStream*> streams_;
  int rate_, period_;
  bool open_ = false, removed_ = false, failOpen_ = false;
};

}  // namespace tv
