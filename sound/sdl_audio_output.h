// The one SDL audio device: stereo float at 48 kHz in short periods. Its
// callback mixes every attached stream; a device the system removed is
// opened again (the default device) when asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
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

  // The output SDL names so, instead of the default one; a name that cannot
  // be opened falls back to the default. Takes effect at the next Open.
  void SetDeviceName(std::string name) { deviceName_ = std::move(name); }
  // Silence at the device; everything is mixed as ever, so what plays and
  // where it stands do not change.
  void SetMuted(bool muted) { muted_ = muted; }

 private:
  static void Callback(void* self, uint8_t* stream, int length);
  void Mix(float* out, size_t frames);

  std::mutex lock_;
  std::vector<AudioStream*> streams_;
  uint32_t device_ = 0;
  int period_ = kPeriodFrames;
  bool subsystem_ = false;
  std::string deviceName_;
  std::atomic<bool> muted_{false};
};

}  // namespace tv
