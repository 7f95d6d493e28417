// A disc's table of contents and where its audio comes from. Positions are
// CD frames of 1/75 s from the start of the disc; scripts see them packed as
// minutes/seconds/frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

constexpr uint32_t kCdFramesPerSecond = 75;
// Track 1 of a pressed disc starts after a two-second lead-in.
constexpr uint32_t kFirstTrackStart = 2 * kCdFramesPerSecond;

// Minutes in bits 0-7, seconds in 8-15, frames in 16-23.
constexpr uint32_t PackMsf(uint32_t frames) {
  uint32_t minutes = frames / (60 * kCdFramesPerSecond);
  uint32_t seconds = frames / kCdFramesPerSecond % 60;
  return (minutes & 0xFF) | seconds << 8 | (frames % kCdFramesPerSecond) << 16;
}
constexpr uint32_t UnpackMsf(uint32_t packed) {
  return (packed & 0xFF) * 60 * kCdFramesPerSecond + (packed >> 8 & 0xFF) * kCdFramesPerSecond + (packed >> 16 & 0xFF);
}

struct CdTrack {
  uint32_t start = 0;   // frames
  uint32_t length = 0;  // frames; 0 for a data track
  bool audio = false;
  std::string path;     // the track file of a virtual disc
  int rate = 0;         // and its frames per second
};

struct CdToc {
  std::vector<CdTrack> tracks;  // tracks[0] is track 1
  uint32_t End() const { return tracks.empty() ? kFirstTrackStart : tracks.back().start + tracks.back().length; }
  uint32_t Length() const { return End() - (tracks.empty() ? kFirstTrackStart : tracks.front().start); }
};

// Interleaved stereo float frames at a fixed rate, in order.
class PcmSource {
 public:
  virtual ~PcmSource() = default;
  // Up to `frames` frames; 0 at the end.
  virtual size_t Read(float* out, size_t frames) = 0;
};

// Where a disc lives: track files, or a drive.
class CdBackend {
 public:
  virtual ~CdBackend() = default;
  // Reads the table of contents: 0, 1 no disc, 2 no track count, 3 no disc
  // length, 4 a track start or 5 a track length unknown.
  virtual int Open(CdToc* toc) = 0;
  virtual void Close() = 0;
  // The audio from `from` up to `to` (frames) at `rate`; null when it cannot
  // be read.
  virtual std::unique_ptr<PcmSource> Range(uint32_t from, uint32_t to, int rate) = 0;
  // False when the door cannot move. A virtual disc has no door.
  virtual bool Door(bool open) = 0;
  virtual bool Virtual() const = 0;
};

// The number of a track file name ("track07.flac" is 7), or 0 when the
// name is not one; `rank` is the extension's place in the preferred order.
int TrackFileNumber(const std::string& name, int* rank);

// Track files of `hostFolder`'s "cd" folder when it holds any, else of the
// folder itself. Empty when there are none.
CdToc ScanVirtualDisc(const std::string& hostFolder);

// A disc of track files.
std::unique_ptr<CdBackend> MakeVirtualDisc(const std::string& hostFolder);
// The system's drive through libcdio.
std::unique_ptr<CdBackend> MakeCdDrive();

}  // namespace tv
