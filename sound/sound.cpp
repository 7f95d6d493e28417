/*
 * Loads a wave sound into a mixer buffer, controls its playback, and reads it again by name when
 * the buffer is lost. The object keeps only numbers; the buffers and names they stand for sit in
 * host tables, so operations look the buffer up afresh and must cope with finding none. A registry
 * of live objects serves address checks, the calls that act on all sounds, and the search for an
 * already loaded file. LoadWaveFile tries that search first, then reads the file and passes it to
 * LoadWaveImage.
 */
#include "sound/sound.h"

#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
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

// Every live sound, ordered by address. Never freed: sounds in script
// memory may outlive static destruction.
std::set<CSound*>& Registry() {
  static auto* registry = new std::set<CSound*>;
  return *registry;
}

// Host objects a sound names by number.
template <typename T>
class Handles {
 public:
  // Zero means "none" to the sounds, so it is skipped when the counter wraps, as are numbers still
  // in use.
  uint32_t Add(T value) {
    while (next_ == 0 || map_.count(next_)) ++next_;
    map_.emplace(next_, std::move(value));
    return next_++;
  }
  const T* Find(uint32_t handle) const {
    auto it = map_.find(handle);
    return it != map_.end() ? &it->second : nullptr;
  }
  // Removing 0 or an unknown number does nothing, so the setters need no test first.
  void Remove(uint32_t handle) { map_.erase(handle); }

 private:
  std::unordered_map<uint32_t, T> map_;
  uint32_t next_ = 1;
};

Handles<WaveBuffer*>& BufferHandles() {
  static auto* handles = new Handles<WaveBuffer*>;
  return *handles;
}
Handles<std::string>& NameHandles() {
  static auto* handles = new Handles<std::string>;
  return *handles;
}

std::vector<CSound*> RegistrySnapshot() { return {Registry().begin(), Registry().end()}; }

constexpr char kLoadPrefix[] = "CSound::LoadWaveFile : ";

}  // namespace

CSound::CSound() { Registry().insert(this); }

CSound::~CSound() {
  Release();
  // Release clears the name only when it finds a buffer, so a name without one would otherwise
  // stay in the table.
  SetName({});
  Registry().erase(this);
}

void CSound::SetName(std::string_view name) {
  NameHandles().Remove(name_);
  name_ = name.empty() ? 0 : NameHandles().Add(std::string(name));
}

// The view points into the name table and ends with the next SetName; copy it before any call that
// releases or loads.
std::string_view CSound::Name() const {
  const std::string* n = NameHandles().Find(name_);
  return n != nullptr ? std::string_view(*n) : std::string_view();
}

WaveBuffer* CSound::Buffer() const {
  WaveBuffer* const* b = BufferHandles().Find(buffer_);
  return b != nullptr ? *b : nullptr;
}

// Swaps the table entry only. Giving the old buffer back to the mixer is the job of Release, which
// must come first.
void CSound::SetBuffer(WaveBuffer* buffer) {
  BufferHandles().Remove(buffer_);
  buffer_ = buffer != nullptr ? BufferHandles().Add(buffer) : 0;
}

int32_t CSound::Fail(int32_t code, std::string_view utf8Message) {
  ErrorLog(Sjis(utf8Message));
  return code;
}

// `name` must not be a view of this sound's own name, because the entry is removed before `name`
// is used.
int32_t CSound::LoadWaveFile(std::string_view name) {
  loop_ = false;
  SetName({});
  WaveMixer* mixer = PublishedWaveMixer();
  if (mixer == nullptr) return 0;
  Release();
  if (name.empty()) return 0;

  // A sound already holding the same name, compared exactly, spares the file read: its buffer is
  // duplicated and its byte rate copied. Lost buffers are passed over, and a failed duplicate ends
  // the load with 1 instead of trying the file.
  for (CSound* other : Registry()) {
    WaveBuffer* original = other->Buffer();
    if (other == this || original == nullptr || other->Name() != name) continue;
    if (original->GetStatus() & kBufferLost) continue;
    SetBuffer(mixer->Duplicate(*original));
    if (buffer_ == 0) return 1;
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

// The name is set only after the last step succeeds, so a half-loaded sound is never picked as a
// source for duplicates. Failures from the Lock step on leave the new buffer attached until the
// next Release or load.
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
    // An image without a WAVE form gets a second chance as MP3. The ID3 test only adds a more
    // exact log line before the same failure code.
    if (acm.OpenMP3(image, size) != 0) {
      if (size >= 3 && std::memcmp(image, "ID3", 3) == 0)
        ErrorLog(Sjis(std::string(kLoadPrefix) + "ID3v2タグで始まるMP3ファイルには対応していない"));
      return Fail(3, std::string(kLoadPrefix) + "Waveファイルでない");
    }
  } else {
    auto fmt = riff.FindChunk("fmt ", form->offset, form->End());
    // The short 16-byte form of the chunk ends before extraSize, which is therefore zeroed below.
    // The copy is limited by both the chunk and the structure.
    if (!fmt || fmt->size < 16) return Fail(4, std::string(kLoadPrefix) + "fmtチャンクが指定できない");
    std::memcpy(&format, image + fmt->offset, std::min<uint32_t>(fmt->size, sizeof format));
    if (fmt->size < sizeof format) format.extraSize = 0;
    // Extra bytes that a compressed format announces must lie inside the chunk.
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
      // Little-endian, put together by bytes because the chunk may be unaligned: 44 AC 00 00 gives
      // 44100.
      const uint8_t* p = image + fact->offset;
      acm.LimitFrames(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
    }
  }
  // For decoded sound the buffer takes the decoder's output format and size, not those of the
  // file.
  if (acm.IsOpen()) {
    format = *acm.GetFormat();
    bufferSize = acm.GetSize();
  }

  WaveBuffer* buffer = mixer->CreateBuffer(format, bufferSize);
  SetBuffer(buffer);
  if (buffer == nullptr) return Fail(7, "CSound::LoadWaveのCreateSoundBuffer()で失敗！");
  uint8_t* locked = nullptr;
  uint32_t lockedSize = 0;
  int32_t r = buffer->Lock(&locked, &lockedSize);
  // A lost buffer gets one restore and one more try; a second failure ends the load.
  if (r == kDsErrBufferLost) {
    buffer->Restore();
    r = buffer->Lock(&locked, &lockedSize);
  }
  if (r != kDsOk) return Fail(8, "CSound::LoadWaveのLock()に失敗！");
  if (acm.IsOpen()) {
    if (acm.Convert(locked) != 0) return Fail(9, "CSound::Acmでの変換に失敗");
  } else {
    std::memcpy(locked, samples, lockedSize);
  }
  if (buffer->Unlock() != kDsOk) return Fail(10, "CSound::LoadWaveのUnlock()に失敗！");
  bytesPerSecond_ = buffer->Format().avgBytesPerSec;
  SetName(name);
  return 0;
}

int32_t CSound::Release() {
  if (WaveBuffer* b = Buffer()) {
    b->Stop();
    b->Mixer().ReleaseBuffer(b);
    SetName({});
  }
  SetBuffer(nullptr);
  return 0;
}

int32_t CSound::Play(int32_t position) {
  // Forgets earlier pauses, so a later Replay cannot start the sound a second time.
  pauseCount_ = 0;
  WaveBuffer* b = Buffer();
  if (b == nullptr) return 1;
  const auto p = static_cast<uint32_t>(position);
  b->SetCurrentPosition(p);
  if (b->GetStatus() & kBufferPlaying) {
    b->Stop();
    b->SetCurrentPosition(p);
  }
  if (b->Play(loop_) == kDsErrBufferLost) return Restore();
  return 0;
}

// A paused sound does not count as playing, so its position and pause count stay as they are.
int32_t CSound::Stop() {
  if (IsPlay()) {
    Buffer()->Stop();
    Buffer()->SetCurrentPosition(0);
  }
  return 0;
}

// Pauses nest. On a playing sound the first call stops it with count 1 and a second makes it 2;
// the first Replay then only lowers it to 1, and the next reaches 0 and plays on. An idle sound
// stays at 0, so ReplayAll does not start it.
int32_t CSound::Pause() {
  if (pauseCount_ > 0)
    ++pauseCount_;
  else if (pauseCount_ < 0)
    --pauseCount_;
  if (IsPlay()) {
    pauseCount_ = 1;
    return Buffer()->Stop();
  }
  return 0;
}

int32_t CSound::Replay() {
  if (pauseCount_ == 0) return 0;
  --pauseCount_;
  WaveBuffer* b = Buffer();
  if (pauseCount_ == 0 && b != nullptr) return b->Play(loop_);
  return 0;
}

int32_t CSound::IsPlay() const {
  WaveBuffer* b = Buffer();
  return b != nullptr && (b->GetStatus() & kBufferPlaying) ? 1 : 0;
}

int32_t CSound::SetVolume(int32_t volume) {
  WaveBuffer* b = Buffer();
  return b != nullptr ? b->SetVolume(volume) : 1;
}

int32_t CSound::GetVolume() const {
  WaveBuffer* b = Buffer();
  int32_t v = 0;
  if (b == nullptr || b->GetVolume(&v) != kDsOk) {
    ErrorLog(Sjis("CSound::GetVolumeに失敗"));
    return 0;
  }
  return v;
}

int32_t CSound::GetPos() const {
  WaveBuffer* b = Buffer();
  uint32_t at = 0;
  if (b == nullptr || bytesPerSecond_ == 0 || b->GetCurrentPosition(&at) != kDsOk) return -1;
  return static_cast<int32_t>(at);
}

int32_t CSound::SetPos(int32_t position) {
  WaveBuffer* b = Buffer();
  if (b == nullptr) return 1;
  return b->SetCurrentPosition(static_cast<uint32_t>(position)) == kDsOk ? 0 : 2;
}

int32_t CSound::GetFrequency() const {
  WaveBuffer* b = Buffer();
  if (b == nullptr) return -1;
  uint32_t hz = 0;
  if (b->GetFrequency(&hz) != kDsOk) return -2;
  return static_cast<int32_t>(hz);
}

int32_t CSound::SetFrequency(int32_t frequency) {
  WaveBuffer* b = Buffer();
  if (b == nullptr) return 1;
  // Zero skips the range test and goes to the buffer as it is; 99 or 100001 gives 2.
  if (frequency != 0 && (frequency < 100 || frequency > 100000)) return 2;
  return b->SetFrequency(static_cast<uint32_t>(frequency)) == kDsOk ? 0 : 2;
}

// A named sound whose buffer is intact is left alone. One without a name cannot be read again, so
// it is released and the empty load returns 0.
int32_t CSound::Restore() {
  WaveBuffer* b = Buffer();
  if (!Name().empty()) {
    if (b == nullptr) return 1;
    if (!(b->GetStatus() & kBufferLost)) return 0;
  }
  // Copied because Release removes the table entry behind Name().
  const std::string name(Name());
  Release();
  return LoadWaveFile(name);
}

CSound* CSound::Live(void* p) {
  auto* s = static_cast<CSound*>(p);
  // Looks up the address alone and never reads through it, so any pointer value may be asked
  // about.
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
