// The sound device the frame owns: it opens the one audio output, mixes the
// wave sounds into it and reloads lost buffers when the game is active again.
// Re-initialising the wave side (a new format code) releases every sound but
// leaves the output, which music shares, as it is.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/frame_devices.h"
#include "frame/window_hooks.h"
#include "sound/audio_device.h"
#include "sound/wave_mixer.h"

namespace tv {

class CDirectSound : public FrameDevice, public CWindowHook {
 public:
  explicit CDirectSound(AudioDevice& device);
  ~CDirectSound() override;

  // 0, or 2 when no output could be opened (then every sound is silent).
  int Initialize(WindowHandle window) override;
  void Terminate() override;
  // 0 when the code is the current one, else the result of Initialize.
  int SetWaveFormat(int32_t code);
  int32_t FormatCode() const { return code_; }
  int32_t OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) override;

  WaveMixer* Mixer() const { return published_ ? mixer_.get() : nullptr; }

  // The frame's sound device object, while one exists.
  static CDirectSound* Instance();

 private:
  void TerminateWaves();

  AudioDevice& device_;
  std::unique_ptr<WaveMixer> mixer_;
  WindowHandle window_ = 0;
  int32_t code_ = 7;
  bool published_ = false;
  bool attached_ = false;
};

// The mixer of the published device; null when there is no sound device.
WaveMixer* PublishedWaveMixer();

}  // namespace tv
