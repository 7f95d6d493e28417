/*
 * Plays the attached streams through the default SDL output device. SDL calls Callback on its own
 * thread; Mix lets the streams add into one buffer and then limits the result. Attach, Detach and
 * Mix share a lock, so once Detach returns the callback no longer uses that stream. Open may be
 * called again after a device is removed, and the stream list outlives the change.
 */
#include "sound/sdl_audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace tv {

SdlAudioOutput::~SdlAudioOutput() { Close(); }

void SdlAudioOutput::Attach(AudioStream* stream) {
  std::lock_guard hold(lock_);
  if (std::find(streams_.begin(), streams_.end(), stream) == streams_.end()) streams_.push_back(stream);
}

void SdlAudioOutput::Detach(AudioStream* stream) {
  std::lock_guard hold(lock_);
  std::erase(streams_, stream);
}

bool SdlAudioOutput::Open() {
  if (device_ != 0 && !Removed()) return true;
  // A removed device still has its nonzero id, so it is closed before a new one is asked for.
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kPeriodFrames;
  want.callback = Callback;
  want.userdata = this;
  // SDL converts to whatever the hardware takes; our side stays 48 kHz float stereo.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  period_ = have.samples > 0 ? have.samples : kPeriodFrames;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to return
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

bool SdlAudioOutput::Removed() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int length) {
  auto* out = reinterpret_cast<float*>(stream);
  // A frame is two floats, 8 bytes: a 4096-byte buffer holds 512 frames.
  const size_t frames = static_cast<size_t>(length) / (2 * sizeof(float));
  std::memset(stream, 0, static_cast<size_t>(length));
  static_cast<SdlAudioOutput*>(self)->Mix(out, frames);
}

void SdlAudioOutput::Mix(float* out, size_t frames) {
  {
    std::lock_guard hold(lock_);
    for (AudioStream* s : streams_) s->MixInto(out, frames);
  }
  // Limiting waits until the streams are summed, so opposite peaks can still cancel.
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace tv
