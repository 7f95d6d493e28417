// A disc made of track files: "track" + number + one of the extensions, in
// the game folder or its "cd" folder.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

#include "sound/cd_disc.h"
#include "sound/track_file.h"

namespace tv {
namespace {

// An index here is the rank; the lower one wins, so track02.flac is taken over track02.mp3.
constexpr std::array<const char*, 5> kExtensions = {"wav", "flac", "ogg", "opus", "mp3"};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Sorted because readdir has no set order and callers let the first name win ties. A folder that
// cannot be opened gives an empty list.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Track number -> the file with the best-ranked extension.
std::map<int, std::string> TrackFiles(const std::string& folder) {
  std::map<int, std::pair<int, std::string>> best;
  for (const std::string& name : Names(folder)) {
    int rank = 0;
    int n = TrackFileNumber(name, &rank);
    if (n == 0) continue;
    auto it = best.find(n);
    // Equal ranks keep the earlier name: track01.wav stays over track1.wav.
    if (it == best.end() || rank < it->second.first) best[n] = {rank, Join(folder, name)};
  }
  std::map<int, std::string> files;
  for (auto& [n, entry] : best) files[n] = entry.second;
  return files;
}

// Rounds up so a last partial CD frame still counts: at 75 a second, 44101 frames at 44100 Hz give
// 76.
uint32_t FramesToCd(int64_t frames, int rate) {
  return static_cast<uint32_t>((static_cast<uint64_t>(frames) * kCdFramesPerSecond + rate - 1) / rate);
}

struct Segment {
  std::string path;
  int64_t first;  // file frames
  int64_t count;
};

// The tracks of a range one after another, each brought to the output rate.
class TrackChain final : public PcmSource {
 public:
  TrackChain(std::vector<Segment> segments, int rate) : segments_(std::move(segments)), rate_(rate) {}

  // Fills `out` across track borders: when one segment runs dry the next is opened within the same
  // call. The first file is opened here, not in the constructor.
  size_t Read(float* out, size_t frames) override {
    if (!begun_) {
      begun_ = true;
      Next();
    }
    size_t written = 0;
    while (written < frames && file_ != nullptr) {
      if (inLeft_ == 0 && !drained_) {
        // A finished segment makes want 0 and a file that ends early makes got 0; both set
        // drained_.
        size_t want = static_cast<size_t>(std::min<int64_t>(kChunk, remaining_));
        size_t got = want > 0 ? file_->Read(in_.data(), want) : 0;
        remaining_ -= static_cast<int64_t>(got);
        inLeft_ = got;
        inAt_ = 0;
        if (got == 0) drained_ = true;
      }
      size_t left = inLeft_;
      // `left` goes in as the frames on offer and comes back as those not consumed.
      size_t made = resampler_->Process(in_.data() + 2 * inAt_, &left, out + 2 * written, frames - written, drained_);
      inAt_ += inLeft_ - left;
      inLeft_ = left;
      written += made;
      // Waits for the resampler to run empty, or the tail of this segment would be lost.
      if (drained_ && made == 0 && !Next()) break;
    }
    return written;
  }

 private:
  static constexpr int64_t kChunk = 2048;

  // Drops the old file first, so after the last segment file_ stays null and later Reads return 0.
  // The resampler is made anew each time, since files may differ in rate.
  bool Next() {
    file_.reset();
    while (next_ < segments_.size()) {
      const Segment& s = segments_[next_++];
      file_ = OpenTrackFile(s.path);
      if (file_ == nullptr || !file_->Seek(s.first)) return false;
      resampler_ = std::make_unique<Resampler>(file_->Rate(), rate_);
      remaining_ = s.count;
      inLeft_ = inAt_ = 0;
      drained_ = false;
      return true;
    }
    return false;
  }

  std::vector<Segment> segments_;
  int rate_;
  size_t next_ = 0;
  std::unique_ptr<TrackFile> file_;
  std::unique_ptr<Resampler> resampler_;
  std::array<float, 2 * kChunk> in_{};
  size_t inLeft_ = 0, inAt_ = 0;
  int64_t remaining_ = 0;
  bool drained_ = false;
  bool begun_ = false;
};

class VirtualDisc final : public CdBackend {
 public:
  explicit VirtualDisc(std::string folder) : folder_(std::move(folder)) {}

  int Open(CdToc* toc) override {
    // Range works from this table, so Open has to come first.
    toc_ = ScanVirtualDisc(folder_);
    *toc = toc_;
    return toc_.tracks.empty() ? 1 : 0;
  }
  void Close() override {}
  bool Door(bool) override { return true; }
  bool Virtual() const override { return true; }

  // Only arithmetic here: the files are opened on the stream's thread.
  std::unique_ptr<PcmSource> Range(uint32_t from, uint32_t to, int rate) override {
    std::vector<Segment> segments;
    for (const CdTrack& t : toc_.tracks) {
      uint32_t end = t.start + t.length;
      if (!t.audio || end <= from || t.start >= to) continue;
      // Both ends round down alike, so ranges that meet at a CD frame also meet at a file frame.
      // At 75 CD frames a second, 150 into a 44100 Hz track is file frame 88200.
      int64_t first = static_cast<int64_t>(std::max(from, t.start) - t.start) * t.rate / kCdFramesPerSecond;
      int64_t last = static_cast<int64_t>(std::min(to, end) - t.start) * t.rate / kCdFramesPerSecond;
      if (last > first) segments.push_back({t.path, first, last - first});
    }
    return std::make_unique<TrackChain>(std::move(segments), rate);
  }

 private:
  std::string folder_;
  CdToc toc_;
};

}  // namespace

// "Track07.OGG" gives 7 with rank 2; track1a.wav and track1.old.wav give 0. `rank` is written only
// on a match and may be null.
int TrackFileNumber(const std::string& name, int* rank) {
  std::string n = Lower(name);
  if (n.compare(0, 5, "track") != 0) return 0;
  size_t i = 5, digits = 0;
  int number = 0;
  while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i]))) {
    // The cap keeps long digit runs from overflowing and is still refused as above 99.
    number = std::min(number * 10 + (n[i] - '0'), 1000);
    ++i;
    ++digits;
  }
  if (digits == 0 || number < 1 || number > 99 || i >= n.size() || n[i] != '.') return 0;
  std::string ext = n.substr(i + 1);
  for (size_t k = 0; k < kExtensions.size(); ++k) {
    if (ext == kExtensions[k]) {
      if (rank != nullptr) *rank = static_cast<int>(k);
      return number;
    }
  }
  return 0;
}

// The first folder named cd, in any letter case, that holds track files is used alone; hostFolder
// itself is the fallback.
CdToc ScanVirtualDisc(const std::string& hostFolder) {
  std::map<int, std::string> files;
  for (const std::string& name : Names(hostFolder)) {
    std::string sub = Join(hostFolder, name);
    if (Lower(name) == "cd" && IsDirectory(sub)) {
      files = TrackFiles(sub);
      if (!files.empty()) break;
    }
  }
  if (files.empty()) files = TrackFiles(hostFolder);
  CdToc toc;
  if (files.empty()) return toc;
  // Numbers without a decodable file still get an entry, so tracks[n - 1] is track n: files 2 and
  // 5 make five entries.
  int count = files.rbegin()->first;
  uint32_t at = kFirstTrackStart;
  for (int n = 1; n <= count; ++n) {
    CdTrack t;
    t.start = at;
    auto it = files.find(n);
    if (it != files.end()) {
      // Asks for the exact length, because each later start is the sum of the lengths before it.
      if (std::unique_ptr<TrackFile> f = OpenTrackFile(it->second, true)) {
        t.audio = true;
        t.path = it->second;
        t.rate = f->Rate();
        t.length = FramesToCd(f->Frames(), f->Rate());
      }
    }
    at += t.length;
    toc.tracks.push_back(t);
  }
  return toc;
}

std::unique_ptr<CdBackend> MakeVirtualDisc(const std::string& hostFolder) { return std::make_unique<VirtualDisc>(hostFolder); }

}  // namespace tv
