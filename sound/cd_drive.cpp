// A real drive through libcdio: its table of contents, and its audio read
// as raw CD-DA sectors (44.1 kHz, 16-bit stereo) for our own output.
#include <cdio/cdio.h>

#include <algorithm>
#include <vector>

#include "sound/cd_disc.h"
#include "sound/track_file.h"

namespace tv {
namespace {

constexpr int kCdRate = 44100;
constexpr uint32_t kSectorFrames = CDIO_CD_FRAMESIZE_RAW / 4;  // 588 stereo frames

// The handle is borrowed from CdDrive, so a source may be read only while the drive that made it
// stays open.
class DriveRange final : public PcmSource {
 public:
  DriveRange(CdIo_t* cdio, uint32_t from, uint32_t to, int rate) : cdio_(cdio), next_(from), end_(to), resampler_(kCdRate, rate) {}

  size_t Read(float* out, size_t frames) override {
    size_t written = 0;
    while (written < frames) {
      // Decoded input is kept between calls: 16 sectors are 9408 frames, about 10240 at 48 kHz, so
      // a request for 1024 leaves most of it for later.
      if (inLeft_ == 0) {
        if (next_ >= end_) break;
        uint32_t n = std::min<uint32_t>(end_ - next_, kSectors);
        // Disc frames count the 150-sector pregap and libcdio's LSNs do not: frame 150 is LSN 0.
        lsn_t lsn = static_cast<lsn_t>(next_) - CDIO_PREGAP_SECTORS;
        // A failed read leaves next_ in place, so another call tries the same sectors again.
        // CdStream takes a return of 0 as the end of the range.
        if (cdio_read_audio_sectors(cdio_, raw_.data(), lsn, n) != DRIVER_OP_SUCCESS) break;
        next_ += n;
        inLeft_ = n * kSectorFrames;
        inAt_ = 0;
        // Samples come low byte first, and the cast restores the sign: bytes 00 80 make 0x8000,
        // which is -32768 and so -1.0.
        for (size_t i = 0; i < inLeft_ * 2; ++i) pcm_[i] = static_cast<int16_t>(raw_[2 * i] | raw_[2 * i + 1] << 8) / 32768.0f;
      }
      size_t left = inLeft_;
      written += resampler_.Process(pcm_.data() + 2 * inAt_, &left, out + 2 * written, frames - written, false);
      inAt_ += inLeft_ - left;
      inLeft_ = left;
    }
    return written;
  }

 private:
  static constexpr uint32_t kSectors = 16;
  CdIo_t* cdio_;
  uint32_t next_, end_;
  Resampler resampler_;
  std::vector<uint8_t> raw_ = std::vector<uint8_t>(kSectors * CDIO_CD_FRAMESIZE_RAW);
  std::vector<float> pcm_ = std::vector<float>(kSectors * kSectorFrames * 2);
  size_t inLeft_ = 0, inAt_ = 0;
};

class CdDrive final : public CdBackend {
 public:
  ~CdDrive() override { Close(); }

  // A failure leaves the drive closed. Codes 1 to 3 leave toc as it was; 4 and 5 come after the
  // clear, so its tracks may be incomplete.
  int Open(CdToc* toc) override {
    Close();
    cdio_ = cdio_open(nullptr, DRIVER_DEVICE);
    if (cdio_ == nullptr) return 1;
    track_t first = cdio_get_first_track_num(cdio_);
    track_t count = cdio_get_num_tracks(cdio_);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return Fail(2);
    if (cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK) == CDIO_INVALID_LSN) return Fail(3);
    toc->tracks.clear();
    for (track_t i = first; i < first + count && i <= 99; ++i) {
      CdTrack t;
      lsn_t start = cdio_get_track_lsn(cdio_, i);
      if (start == CDIO_INVALID_LSN) return Fail(4);
      // A track ends where the next one starts, the last at the lead-out: of tracks 1 to 12, track
      // 12 ends there.
      lsn_t next = cdio_get_track_lsn(cdio_, i + 1 < first + count ? i + 1 : CDIO_CDROM_LEADOUT_TRACK);
      if (next == CDIO_INVALID_LSN || next < start) return Fail(5);
      t.start = static_cast<uint32_t>(start) + CDIO_PREGAP_SECTORS;
      t.length = static_cast<uint32_t>(next - start);
      t.audio = cdio_get_track_format(cdio_, i) == TRACK_FORMAT_AUDIO;
      toc->tracks.push_back(t);
    }
    return 0;
  }

  void Close() override {
    if (cdio_ != nullptr) cdio_destroy(cdio_);
    cdio_ = nullptr;
  }

  std::unique_ptr<PcmSource> Range(uint32_t from, uint32_t to, int rate) override {
    if (cdio_ == nullptr) return nullptr;
    return std::make_unique<DriveRange>(cdio_, from, to, rate);
  }

  bool Door(bool open) override {
    if (open) {
      // Ejecting needs an open handle and uses it up, so Range returns null until Open succeeds
      // again.
      if (cdio_ == nullptr) cdio_ = cdio_open(nullptr, DRIVER_DEVICE);
      if (cdio_ == nullptr) return false;
      bool ok = cdio_eject_media(&cdio_) == DRIVER_OP_SUCCESS;  // closes the handle
      cdio_ = nullptr;
      return ok;
    }
    driver_id_t driver = DRIVER_DEVICE;
    return cdio_close_tray(nullptr, &driver) == DRIVER_OP_SUCCESS;
  }

  bool Virtual() const override { return false; }

 private:
  int Fail(int code) {
    Close();
    return code;
  }

  CdIo_t* cdio_ = nullptr;
};

}  // namespace

std::unique_ptr<CdBackend> MakeCdDrive() { return std::make_unique<CdDrive>(); }

}  // namespace tv
