// Compressed WAVE through libsndfile. The library reads a header we build
// from the format record and the data chunk the RIFF walk chose, followed by
// those data bytes in place, so both agree on what is decoded.
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sound/acm.h"

namespace tv {
namespace {

// Little-endian, as RIFF wants it: 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void PutId(std::vector<uint8_t>& v, const char* id) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id[i]));
}

// Shows libsndfile one virtual file made of header_ followed by data_, with at_ as the read
// position across both. The data bytes are borrowed, and the library holds `this` as its callback
// argument, so neither may move or go away while file_ is open.
class SndfileDecoder : public AcmDecoder {
 public:
  ~SndfileDecoder() override {
    if (file_ != nullptr) sf_close(file_);
  }

  int Open(std::span<const uint8_t> format, const uint8_t* data, uint32_t size) override {
    const uint32_t fmtSize = static_cast<uint32_t>(format.size());
    header_.clear();
    PutId(header_, "RIFF");
    // Everything after this field: "WAVE", two chunk headers, the format record with its pad byte,
    // and the data. A 50-byte record with 1000 data bytes gives 4 + 8 + 50 + 8 + 1000 = 1070. Sums
    // too large for the field are held at its maximum.
    Put32(header_, static_cast<uint32_t>(std::min<uint64_t>(0xFFFFFFFFu, 4 + 8 + fmtSize + (fmtSize & 1) + 8ull + size)));
    PutId(header_, "WAVE");
    PutId(header_, "fmt ");
    Put32(header_, fmtSize);
    header_.insert(header_.end(), format.begin(), format.end());
    // RIFF chunks start on even offsets; the pad byte is not counted in the chunk's own size.
    if (fmtSize & 1) header_.push_back(0);
    PutId(header_, "data");
    Put32(header_, size);
    data_ = data;
    dataSize_ = size;
    total_ = header_.size() + size;

    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* self) -> sf_count_t { return static_cast<SndfileDecoder*>(self)->total_; };
    io.seek = [](sf_count_t offset, int whence, void* self) -> sf_count_t {
      auto* d = static_cast<SndfileDecoder*>(self);
      sf_count_t base = whence == SEEK_CUR ? d->at_ : whence == SEEK_END ? d->total_ : 0;
      // A seek outside the file stops at its nearest end, which keeps at_ valid for Read.
      d->at_ = std::clamp<sf_count_t>(base + offset, 0, d->total_);
      return d->at_;
    };
    io.read = [](void* out, sf_count_t count, void* self) -> sf_count_t {
      return static_cast<SndfileDecoder*>(self)->Read(static_cast<uint8_t*>(out), count);
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* self) -> sf_count_t { return static_cast<SndfileDecoder*>(self)->at_; };
    SF_INFO info{};
    file_ = sf_open_virtual(&io, SFM_READ, &info, this);
    if (file_ == nullptr) return 1;
    // A file rejected here stays open until the destructor closes it.
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || info.channels < 1 || info.samplerate < 1) return 1;
    info_ = info;
    return info.frames < 0 ? 3 : 0;
  }

  uint32_t Rate() const override { return static_cast<uint32_t>(info_.samplerate); }
  uint16_t Channels() const override { return static_cast<uint16_t>(std::min(info_.channels, 0xFFFF)); }
  uint64_t Frames() const override { return static_cast<uint64_t>(info_.frames); }

  // Loops because one call may return fewer frames than asked. An error counts as failure only if
  // no frame came out; otherwise the partial count is returned and CAcm::Convert fills the rest
  // with zeros.
  int64_t Decode(int16_t* out, uint64_t frames) override {
    uint64_t done = 0;
    while (done < frames) {
      sf_count_t got = sf_readf_short(file_, out + done * info_.channels, static_cast<sf_count_t>(frames - done));
      if (got <= 0) break;
      done += static_cast<uint64_t>(got);
    }
    return done == 0 && sf_error(file_) != SF_ERR_NO_ERROR ? -1 : static_cast<int64_t>(done);
  }

 private:
  // A request may straddle the two parts, hence the loop. With a 44-byte header, at_ = 40 and
  // count = 10, the first pass copies 4 header bytes and the second 6 bytes from the start of
  // data_.
  sf_count_t Read(uint8_t* out, sf_count_t count) {
    sf_count_t done = 0;
    const auto headerSize = static_cast<sf_count_t>(header_.size());
    while (done < count && at_ < total_) {
      sf_count_t n;
      if (at_ < headerSize) {
        n = std::min(count - done, headerSize - at_);
        std::memcpy(out + done, header_.data() + at_, static_cast<size_t>(n));
      } else {
        n = std::min(count - done, total_ - at_);
        std::memcpy(out + done, data_ + (at_ - headerSize), static_cast<size_t>(n));
      }
      done += n;
      at_ += n;
    }
    return done;
  }

  std::vector<uint8_t> header_;
  const uint8_t* data_ = nullptr;
  uint32_t dataSize_ = 0;
  sf_count_t total_ = 0, at_ = 0;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
};

}  // namespace

std::unique_ptr<AcmDecoder> MakeSndfileDecoder() { return std::make_unique<SndfileDecoder>(); }

}  // namespace tv
