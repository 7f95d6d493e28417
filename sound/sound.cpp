#include "sound/sound.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "files/file.h"
#include "files/shift_jis.h"
#include "frame/error_log.h"
#include "sound/acm.h"
#include "sound/direct_sound.h"
#include "sound/riff_reader.h"
#include "sound/wave_mixer.h"

namespace tv {
namespace {

// Every live sound, ordered by address.
std::set<CSound*>& Registry() {
  static std::set<CSound*> registry;
  return registry;
}

std::vector<CSound*> RegistrySnapshot() { return {Registry().begin(), Registry().end()}; }

constexpr char kLoadPrefix[] = "CSound::LoadWaveFile : ";

}  // namespace

CSound::CSound() { Registry().insert(this); }

CSound::~CSound() {
  Release();
  SetName({});
  Registry().erase(this);
}

void CSound::SetName(std::string_view name) {
  delete[] name_;
  name_ = nullptr;
  if (name.empty()) return;
  name_ = new char[name.size() + 1];
  std::memcpy(name_, name.data(), name.size());
  name_[name.size()] = 0;
}

int32_t CSound::Fail(int32_t code, std::string_view utf8Message) {
  ErrorLog(Sjis(utf8Message));
  return code;
}

int32_t CSound::LoadWaveFile(std::string_view name) {
  loop_ = false;
  SetName({});
  WaveMixer* mixer = PublishedWaveMixer();
  if (mixer == nullptr) return 0;
  Release();
  if (name.empty()) return 0;

  for (CSound* other : Registry()) {
    if (other == this || other->buffer_ == nullptr || other->Name() != name) continue;
    if (other->buffer_->GetStatus() & kBufferLost) continue;
    buffer_ = mixer->Duplicate(*other->buffer_);
    if (buffer_ == nullptr) return 1;
    SetName(name);
    bytesPerSecond_ = other->bytesPerSecond_;
    return 0;
  }

  CFile file;
  const std::string path(name);
  if (file.Read(path.c_str()) != kReadOk) {
    ErrorLog(Sjis("CSound::LoadWaveFile") + path + Sjis("のファイル読み込み時のエラー"));
    return 1;
  }
  return LoadWaveImage(name, file.GetMemory(), file.GetSize());
}

int32_t CSound::LoadWaveImage(std::string_view name, const uint8_t* image, uint32_t size) {
  loop_ = false;
  SetName({});
  WaveMixer* mixer = PublishedWaveMixer();
  if (mixer == nullptr) return 0;
  Release();
  if (image == nullptr || size == 0) return Fail(2, std::string(kLoadPrefix) + "mmioOpenの失敗");

  CAcm acm;
  WaveFormatEx format;
  uint32_t bufferSize = 0;
  const uint8_t* samples = nullptr;
  RiffReader riff(image, size);
  auto form = riff.FindForm("WAVE");
  if (!form) {
    if (acm.OpenMP3(image, size) != 0) {
      if (size >= 3 && std::memcmp(image, "ID3", 3) == 0)
        ErrorLog(Sjis(std::string(kLoadPrefix) + "ID3v2タグで始まるMP3ファイルには対応していない"));
      return Fail(3, std::string(kLoadPrefix) + "Waveファイルでない");
    }
  } else {
    auto fmt = riff.FindChunk("fmt ", form->offset, form->End());
    if (!fmt || fmt->size < 16) return Fail(4, std::string(kLoadPrefix) + "fmtチャンクが指定できない");
    std::memcpy(&format, image + fmt->offset, std::min<uint32_t>(fmt->size, sizeof format));
    if (fmt->size < sizeof format) format.extraSize = 0;
    if (format.formatTag != kWaveFormatPcm && fmt->size >= sizeof format &&
        sizeof format + format.extraSize > fmt->size)
      return Fail(4, std::string(kLoadPrefix) + "fmtチャンクが指定できない");
    auto data = riff.FindChunk("data", fmt->Next(), form->End());
    if (!data) return Fail(6, std::string(kLoadPrefix) + "データチャンクに行けない");
    samples = image + data->offset;
    if (format.formatTag == kWaveFormatPcm) {
      bufferSize = data->size;
    } else if (acm.Open({image + fmt->offset, fmt->size}, samples, data->size) != 0) {
      return Fail(6, "CSound::非対応のWAVE FORMAT");
    } else if (auto fact = riff.FindChunk("fact", form->offset, form->End()); fact && fact->size >= 4) {
      const uint8_t* p = image + fact->offset;
      acm.LimitFrames(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
    }
  }
  if (acm.IsOpen()) {
    format = *acm.GetFormat();
    bufferSize = acm.GetSize();
  }

  buffer_ = mixer->CreateBuffer(format, bufferSize);
  if (buffer_ == nullptr) return Fail(7, "CSound::LoadWaveのCreateSoundBuffer()で失敗！");
  uint8_t* locked = nullptr;
  uint32_t lockedSize = 0;
  int32_t r = buffer_->Lock(&locked, &lockedSize);
  if (r == kDsErrBufferLost) {
    buffer_->Restore();
    r = buffer_->Lock(&locked, &lockedSize);
  }
  if (r != kDsOk) return Fail(8, "CSound::LoadWaveのLock()に失敗！");
  if (acm.IsOpen()) {
    if (acm.Convert(locked) != 0) return Fail(9, "CSound::Acmでの変換に失敗");
  } else {
    std::memcpy(locked, samples, lockedSize);
  }
  if (buffer_->Unlock() != kDsOk) return Fail(10, "CSound::LoadWaveのUnlock()に失敗！");
  bytesPerSecond_ = buffer_->Format().avgBytesPerSec;
  SetName(name);
  return 0;
}

int32_t CSound::Release() {
  if (buffer_ != nullptr) {
    buffer_->Mixer().ReleaseBuffer(buffer_);
    buffer_ = nullptr;
    SetName({});
  }
  return 0;
}

int32_t CSound::Play(int32_t position) {
  pauseCount_ = 0;
  if (buffer_ == nullptr) return 1;
  const auto p = static_cast<uint32_t>(position);
  buffer_->SetCurrentPosition(p);
  if (buffer_->GetStatus() & kBufferPlaying) {
    buffer_->Stop();
    buffer_->SetCurrentPosition(p);
  }
  if (buffer_->Play(loop_) == kDsErrBufferLost) return Restore();
  return 0;
}

int32_t CSound::Stop() {
  if (IsPlay()) {
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
  }
  return 0;
}

int32_t CSound::Pause() {
  if (pauseCount_ > 0)
    ++pauseCount_;
  else if (pauseCount_ < 0)
    --pauseCount_;
  if (IsPlay()) {
    pauseCount_ = 1;
    return buffer_->Stop();
  }
  return 0;
}

int32_t CSound::Replay() {
  if (pauseCount_ == 0) return 0;
  --pauseCount_;
  if (pauseCount_ == 0 && buffer_ != nullptr) return buffer_->Play(loop_);
  return 0;
}

int32_t CSound::IsPlay() const { return buffer_ != nullptr && (buffer_->GetStatus() & kBufferPlaying) ? 1 : 0; }

int32_t CSound::SetVolume(int32_t volume) {
  if (buffer_ == nullptr) return 1;
  return buffer_->SetVolume(volume);
}

int32_t CSound::GetVolume() const {
  int32_t v = 0;
  if (buffer_ == nullptr || buffer_->GetVolume(&v) != kDsOk) {
    ErrorLog(Sjis("CSound::GetVolumeに失敗"));
    return 0;
  }
  return v;
}

int32_t CSound::GetPos() const {
  if (buffer_ == nullptr || bytesPerSecond_ == 0) return -1;
  uint32_t at = 0;
  if (buffer_->GetCurrentPosition(&at) != kDsOk) return -1;
  return static_cast<int32_t>(at);
}

int32_t CSound::SetPos(int32_t position) {
  if (buffer_ == nullptr) return 1;
  return buffer_->SetCurrentPosition(static_cast<uint32_t>(position)) == kDsOk ? 0 : 2;
}

int32_t CSound::GetFrequency() const {
  if (buffer_ == nullptr) return -1;
  uint32_t hz = 0;
  if (buffer_->GetFrequency(&hz) != kDsOk) return -2;
  return static_cast<int32_t>(hz);
}

int32_t CSound::SetFrequency(int32_t frequency) {
  if (buffer_ == nullptr) return 1;
  if (frequency != 0 && (frequency < 100 || frequency > 100000)) return 2;
  return buffer_->SetFrequency(static_cast<uint32_t>(frequency)) == kDsOk ? 0 : 2;
}

int32_t CSound::Restore() {
  if (name_ != nullptr) {
    if (buffer_ == nullptr) return 1;
    if (!(buffer_->GetStatus() & kBufferLost)) return 0;
  }
  const std::string name(Name());
  Release();
  return LoadWaveFile(name);
}

CSound* CSound::Live(void* p) {
  auto* s = static_cast<CSound*>(p);
  return Registry().count(s) ? s : nullptr;
}

void CSound::ReleaseAll() {
  for (CSound* s : RegistrySnapshot()) s->Release();
}
void CSound::RestoreAll() {
  for (CSound* s : RegistrySnapshot()) s->Restore();
}
void CSound::PauseAll() {
  for (CSound* s : RegistrySnapshot()) s->Pause();
}
void CSound::ReplayAll() {
  for (CSound* s : RegistrySnapshot()) s->Replay();
}

}  // namespace tv
