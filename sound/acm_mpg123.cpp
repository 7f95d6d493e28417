// MPEG audio (MP3 files and MP3 inside WAVE) through libmpg123, read from
// memory, its output held to the format record's rate and channels.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "sound/acm.h"

namespace tv {
namespace {

bool IsMpegRate(uint32_t r) {
  for (uint32_t m : {8000u, 11025u, 12000u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u})
    if (r == m) return true;
  return false;
}

class Mpg123Decoder : public AcmDecoder {
 public:
  ~Mpg123Decoder() override { Free(); }

  int Open(std::span<const uint8_t> format, const uint8_t* data, uint32_t size) override {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    WaveFormatEx f;
    std::memcpy(&f, format.data(), std::min(format.size(), sizeof f));
    if (f.channels < 1 || f.channels > 2 || f.samplesPerSec < 1000 || f.samplesPerSec > 192000) return 1;
    rate_ = f.samplesPerSec;
    channels_ = f.channels;
    data_ = data;
    size_ = size;
    // The encoder's info frame gives the exact length, but when the stream
    // has to be resampled, the library walks every frame that frame claims:
    // a lying count would take minutes. Honour it only at the stream's own rate.
    const long native = NativeRate();
    const bool resampled = native != static_cast<long>(rate_);
    if (int r = OpenHandle(resampled, false); r != 0) return r;
    if (mpg123_scan(handle_) != MPG123_OK) return 3;
    off_t length = mpg123_length(handle_);
    if (length < 0) return 3;
    frames_ = static_cast<uint64_t>(length);
    return 0;
  }

  uint32_t Rate() const override { return rate_; }
  uint16_t Channels() const override { return channels_; }
  uint64_t Frames() const override { return frames_; }

  int64_t Decode(int16_t* out, uint64_t frames) override {
    const size_t frameBytes = 2u * channels_;
    uint64_t done = 0;
    int failures = 0;
    while (done < frames) {
      size_t got = 0;
      int r = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out + done * channels_),
                          static_cast<size_t>(frames - done) * frameBytes, &got);
      done += got / frameBytes;
      if (r == MPG123_DONE) break;
      if (r == MPG123_NEW_FORMAT) continue;
      if (r != MPG123_OK) {
        if (++failures > 8) break;  // the decoder resyncs past a broken frame; give up on a run of them
        continue;
      }
      if (got == 0 && ++failures > 8) break;
    }
    return static_cast<int64_t>(done);
  }

 private:
  // A handle over the data from its start: at the record's format, or at
  // whatever format the stream has.
  int OpenHandle(bool ignoreInfoFrame, bool anyFormat) {
    Free();
    at_ = 0;
    int err = MPG123_OK;
    handle_ = mpg123_new(nullptr, &err);
    if (handle_ == nullptr) return 2;
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | (ignoreInfoFrame ? MPG123_IGNORE_INFOFRAME : 0), 0);
    if (!anyFormat) {
      if (!IsMpegRate(rate_) && mpg123_param(handle_, MPG123_FORCE_RATE, rate_, 0) != MPG123_OK) return 1;
      mpg123_format_none(handle_);
      if (mpg123_format(handle_, static_cast<long>(rate_), channels_ == 1 ? MPG123_MONO : MPG123_STEREO,
                        MPG123_ENC_SIGNED_16) != MPG123_OK)
        return 1;
    }
    if (mpg123_replace_reader_handle(handle_, ReadCallback, SeekCallback, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle_, this) != MPG123_OK)
      return 2;
    return 0;
  }

  // The sample rate of the stream's first frame; 0 when none is found.
  long NativeRate() {
    if (OpenHandle(true, true) != 0) return 0;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) rate = 0;
    return rate;
  }

  void Free() {
    if (handle_ != nullptr) {
      mpg123_close(handle_);
      mpg123_delete(handle_);
      handle_ = nullptr;
    }
  }

  static mpg123_ssize_t ReadCallback(void* self, void* out, size_t count) {
    auto* d = static_cast<Mpg123Decoder*>(self);
    size_t n = std::min<size_t>(count, d->size_ - d->at_);
    std::memcpy(out, d->data_ + d->at_, n);
    d->at_ += n;
    return static_cast<mpg123_ssize_t>(n);
  }
  static off_t SeekCallback(void* self, off_t offset, int whence) {
    auto* d = static_cast<Mpg123Decoder*>(self);
    off_t base = whence == SEEK_CUR ? static_cast<off_t>(d->at_) : whence == SEEK_END ? static_cast<off_t>(d->size_) : 0;
    off_t to = base + offset;
    if (to < 0 || to > static_cast<off_t>(d->size_)) return -1;
    d->at_ = static_cast<size_t>(to);
    return to;
  }

  mpg123_handle* handle_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0, at_ = 0;
  uint32_t rate_ = 0;
  uint16_t channels_ = 0;
  uint64_t frames_ = 0;
};

}  // namespace

std::unique_ptr<AcmDecoder> MakeMpg123Decoder() { return std::make_unique<Mpg123Decoder>(); }

}  // namespace tv
