// The CD player: a disc of track files in the game folder (or a real drive),
// played through the audio output. Positions and lengths are packed
// minutes/seconds/frames values that scripts pass back unchanged. The end
// of a play reaches the main window as a notification, and the window hook
// loops the range from there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frame/frame_devices.h"
#include "frame/window_hooks.h"
#include "base/window_messages.h"
#include "sound/cd_disc.h"
#include "sound/cd_stream.h"

namespace tv {

class CCDDA final : public FrameDevice, public CWindowHook {
 public:
  // Queues a message for the main window; safe from any thread.
  using Poster = std::function<void(const WindowMessage&)>;
  using DriveFactory = std::function<std::unique_ptr<CdBackend>()>;

  // `hostFolder` empty: the game folder, which the program runs in (a
  // script's own current directory does not move the disc). `output` null: the
  // shared output. `drive` null: no drive is looked for.
  CCDDA(Poster post, std::string hostFolder = {}, AudioOutput* output = nullptr, DriveFactory drive = MakeCdDrive);
  ~CCDDA() override;

  // FrameDevice: takes the main window and hooks its messages.
  int Initialize(WindowHandle window) override;
  void Terminate() override;

  int Open();
  int Close();
  int PlayTracks(int32_t first, int32_t last);
  int Play(int32_t track) { return PlayTracks(track, track); }
  int PlayFromStart() { return PlayTracks(1, trackCount_); }
  int PlayPositions(uint32_t from, uint32_t to, bool keepStart);
  int PlayPos(uint32_t from, uint32_t to);
  int Stop();
  int Pause();
  int Replay();
  int IsPlay() const { return playing_ ? 1 : 0; }
  int SetLoopMode(bool on) {
    loop_ = on;
    return 0;
  }
  int GetSongMax() const { return trackCount_; }
  uint32_t GetCurrentPos();
  int Eject(int32_t flag);

  int32_t OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) override;

  // For tests: the table as scripts see it.
  uint32_t TrackStart(int t) const { return t >= 1 && t <= 99 ? trackStart_[t] : 0; }
  uint32_t TrackLength(int t) const { return t >= 1 && t <= 99 ? trackLength_[t] : 0; }
  uint32_t TotalLength() const { return totalLength_; }
  bool IsOpen() const { return open_; }
  int PauseCount() const { return pauseCount_; }
  uint32_t DeviceId() const { return device_.load(); }

 private:
  std::string DiscFolder() const { return folder_.empty() ? "." : folder_; }
  // 0, or Open's failure result.
  int OpenBackend();
  // Plays packed positions; to == 0xFFFFFFFF is the end of the disc.
  bool Start(uint32_t from, uint32_t to);
  bool CurrentPos(uint32_t* pos);
  void Ended();

  Poster post_;
  std::string folder_;
  DriveFactory drive_;
  std::unique_ptr<CdBackend> backend_;
  CdToc toc_;
  CdStream stream_;

  int trackCount_ = 0;
  uint32_t totalLength_ = 0;
  uint32_t trackLength_[100] = {};
  uint32_t trackStart_[100] = {};
  std::atomic<WindowHandle> window_{0};
  std::atomic<uint32_t> device_{0};
  bool open_ = false;
  bool loop_ = false;
  uint32_t playFrom_ = 0;
  uint32_t playTo_ = 0xFFFFFFFFu;
  uint32_t pausedAt_ = 0;
  int pauseCount_ = 0;
  bool playing_ = false;
};

}  // namespace tv
