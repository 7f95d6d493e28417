// The one SDL audio device: stereo float at 48 kHz in short periods. Its
// callback mixes every attached stream; a device the system removed is
// opened again (the default device) when asked.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "sound/audio_device.h"

namespace tv {

class SdlAudioOutput : public AudioDevice {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kPeriodFrames = 512;

  SdlAudioOutput() = default;
  ~SdlAudioOutput() override;

  int SampleRate() const override { return kRate; }
  void Attach(AudioStream* stream) override;
  void Detach(AudioStream* stream) override;
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return device_ != 0; }
  bool Removed() const override;
  int PeriodFrames() const override { return period_; }

 private:
  static void Callback(void* self, uint8_t* stream, int length);
  void Mix(float* out, size_t frames);

  std::mutex lock_;
  std::vector<AudioStream*> streams_;
  uint32_t device_ = 0;
  int period_ = kPeriodFrames;
  bool subsystem_ = false;
};

}  // namespace tv
