/*
 * Decodes music files to interleaved stereo floats at their own rate and, as a separate step,
 * converts the rate. OpenTrackFile chooses mpg123 for names ending in .mp3 and libsndfile for the
 * rest, and gives null when the file cannot be used. Lengths, positions and reads count frames,
 * one frame being a left and right pair. A short Read may mean the end or an error; the two look
 * alike to the caller.
 */
#include "sound/track_file.h"

#include <mpg123.h>
#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace tv {
namespace {

class SndTrack final : public TrackFile {
 public:
  static std::unique_ptr<TrackFile> Open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) return nullptr;
    if (info.channels < 1 || info.samplerate < 1) {
      sf_close(f);
      return nullptr;
    }
    return std::unique_ptr<TrackFile>(new SndTrack(f, info));
  }
  ~SndTrack() override { sf_close(file_); }
  int Rate() const override { return info_.samplerate; }
  int64_t Frames() const override { return info_.frames; }
  bool Seek(int64_t frame) override { return sf_seek(file_, frame, SEEK_SET) >= 0; }
  size_t Read(float* out, size_t frames) override {
    int ch = info_.channels;
    if (ch == 2) return static_cast<size_t>(std::max<sf_count_t>(0, sf_readf_float(file_, out, static_cast<sf_count_t>(frames))));
    // Other channel counts go through a scratch buffer. Mono is copied to both sides; with more
    // than two channels only the first two are kept, so frame 2 of a six-channel file comes from
    // samples 12 and 13.
    scratch_.resize(frames * ch);
    sf_count_t got = std::max<sf_count_t>(0, sf_readf_float(file_, scratch_.data(), static_cast<sf_count_t>(frames)));
    for (sf_count_t i = 0; i < got; ++i) {
      out[2 * i] = scratch_[i * ch];
      out[2 * i + 1] = scratch_[i * ch + (ch > 1 ? 1 : 0)];
    }
    return static_cast<size_t>(got);
  }

 private:
  SndTrack(SNDFILE* f, const SF_INFO& info) : file_(f), info_(info) {}
  SNDFILE* file_;
  SF_INFO info_;
  std::vector<float> scratch_;
};

class Mp3Track final : public TrackFile {
 public:
  static std::unique_ptr<TrackFile> Open(const std::string& path, bool exactLength) {
    // The library is initialised once, on the first MP3, and the result is kept for later calls.
    static const bool ready = mpg123_init() == MPG123_OK;
    if (!ready) return nullptr;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (h == nullptr) return nullptr;
    // The track owns the handle from here on, so the early returns below free it.
    std::unique_ptr<Mp3Track> t(new Mp3Track(h));
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(h, path.c_str()) != MPG123_OK || mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) return nullptr;
    // Clears the accepted formats and allows just stereo float at this rate, since Read relies on
    // 8-byte frames.
    mpg123_format_none(h);
    mpg123_format(h, rate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    // Walks the whole file for an exact frame count; without it mpg123_length may return an
    // estimate.
    if (exactLength) mpg123_scan(h);
    t->rate_ = static_cast<int>(rate);
    t->frames_ = mpg123_length(h);
    if (t->rate_ <= 0 || t->frames_ < 0) return nullptr;
    return t;
  }
  ~Mp3Track() override {
    mpg123_close(h_);
    mpg123_delete(h_);
  }
  int Rate() const override { return rate_; }
  int64_t Frames() const override { return frames_; }
  bool Seek(int64_t frame) override { return mpg123_seek(h_, static_cast<off_t>(frame), SEEK_SET) >= 0; }
  size_t Read(float* out, size_t frames) override {
    size_t done = 0;
    size_t bytes = frames * 2 * sizeof(float);
    unsigned char* at = reinterpret_cast<unsigned char*>(out);
    while (done < bytes) {
      size_t got = 0;
      int r = mpg123_read(h_, at + done, bytes - done, &got);
      done += got;
      // A format notice is not a failure, so reading goes on after it. Other results end the loop,
      // and what was decoded so far is returned.
      if (r == MPG123_NEW_FORMAT) continue;
      if (r != MPG123_OK || got == 0) break;
    }
    return done / (2 * sizeof(float));
  }

 private:
  explicit Mp3Track(mpg123_handle* h) : h_(h) {}
  mpg123_handle* h_;
  int rate_ = 0;
  int64_t frames_ = 0;
};

bool EndsWithMp3(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  // Ignores case, so "SONG.MP3" matches too. The cast matters because tolower is undefined for
  // negative char values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".mp3";
}

}  // namespace

std::unique_ptr<TrackFile> OpenTrackFile(const std::string& hostPath, bool exactLength) {
  return EndsWithMp3(hostPath) ? Mp3Track::Open(hostPath, exactLength) : SndTrack::Open(hostPath);
}

Resampler::Resampler(int from, int to) {
  // Equal or unusable rates create no converter, and Process then copies straight through.
  if (from == to || from <= 0 || to <= 0) return;
  int error = 0;
  state_ = src_new(SRC_SINC_FASTEST, 2, &error);
  // Output over input: 44100 to 48000 gives about 1.088.
  ratio_ = static_cast<double>(to) / from;
}

Resampler::~Resampler() {
  if (state_ != nullptr) src_delete(static_cast<SRC_STATE*>(state_));
}

// On entry `inFrames` is the number of frames offered, on return the number left over. With 1000
// offered and room for 600, the plain copy leaves 400, which the caller must offer again.
size_t Resampler::Process(const float* in, size_t* inFrames, float* out, size_t outCapacity, bool last) {
  if (state_ == nullptr) {
    size_t n = std::min(*inFrames, outCapacity);
    std::memcpy(out, in, n * 2 * sizeof(float));
    *inFrames -= n;
    return n;
  }
  SRC_DATA d{};
  d.data_in = in;
  d.input_frames = static_cast<long>(*inFrames);
  d.data_out = out;
  d.output_frames = static_cast<long>(outCapacity);
  d.src_ratio = ratio_;
  d.end_of_input = last ? 1 : 0;
  // On an error the input is reported as used up, so a caller looping until none is left does not
  // offer it forever.
  if (src_process(static_cast<SRC_STATE*>(state_), &d) != 0) {
    *inFrames = 0;
    return 0;
  }
  *inFrames -= static_cast<size_t>(d.input_frames_used);
  return static_cast<size_t>(d.output_frames_gen);
}

}  // namespace tv
