/*
 * Ties the audio device, the wave mixer and the sounds to the frame's life cycle. Initialize
 * releases the sounds, opens the device if needed, shares it as the common output and publishes
 * the mixer. Repeated calls keep the mixer and its attachment; Terminate undoes both sides.
 */
#include "sound/direct_sound.h"

#include "files/shift_jis.h"
#include "frame/error_log.h"
#include "sound/sound.h"

namespace tv {
namespace {
CDirectSound* gInstance = nullptr;
// Set only between a successful Initialize and the next TerminateWaves, while gInstance lasts as
// long as the object.
CDirectSound* gPublished = nullptr;
}  // namespace

CDirectSound* CDirectSound::Instance() { return gInstance; }
WaveMixer* PublishedWaveMixer() { return gPublished != nullptr ? gPublished->Mixer() : nullptr; }

CDirectSound::CDirectSound(AudioDevice& device) : device_(device) {
  if (gInstance == nullptr) gInstance = this;
}

CDirectSound::~CDirectSound() {
  Terminate();
  if (gInstance == this) gInstance = nullptr;
}

int CDirectSound::Initialize(WindowHandle window) {
  TerminateWaves();
  window_ = window;
  if (!device_.IsOpen() || device_.Removed()) {
    if (!device_.Open()) {
      ErrorLog(Sjis("CDirectSound objectの作成に失敗"));
      return 2;
    }
  }
  SetSharedAudioOutput(&device_);
  if (mixer_ == nullptr) mixer_ = std::make_unique<WaveMixer>(device_.SampleRate());
  if (!attached_) {
    device_.Attach(mixer_.get());
    attached_ = true;
  }
  if (code_ != 7 && !mixer_->SetFormatCode(code_)) {
    ErrorLog(Sjis("CDirectSoundの初期化エラー。CreateSoundBufferでプライマリバッファを作れなかった"));
    // A refused code falls back to 7, so SetWaveFormat with that code tries again instead of
    // returning early.
    code_ = 7;
  }
  if (code_ == 7) mixer_->SetFormatCode(7);
  RegisterHook(window);
  published_ = true;
  gPublished = this;
  return 0;
}

void CDirectSound::TerminateWaves() {
  UnregisterHook();
  CSound::ReleaseAll();
  published_ = false;
  if (gPublished == this) gPublished = nullptr;
}

void CDirectSound::Terminate() {
  TerminateWaves();
  if (attached_) {
    device_.Detach(mixer_.get());
    attached_ = false;
  }
  // Cleared before the close, so streams such as CdStream find their output gone and do not detach
  // from it.
  if (SharedAudioOutput() == &device_) SetSharedAudioOutput(nullptr);
  device_.Close();
}

int CDirectSound::SetWaveFormat(int32_t code) {
  if (code == code_) return 0;
  code_ = code;
  return Initialize(window_);
}

int32_t CDirectSound::OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) {
  // A wParam of 0 means the game is losing focus, when nothing is restored.
  if (message == wm::kActivateApp && wParam != 0 && published_) {
    // A device the system took away comes back as the default device.
    if (device_.Removed()) device_.Open();
    CSound::RestoreAll();
  }
  return 0;
}

}  // namespace tv
