/*
 * Opens a disc, copies its table of contents into packed per-track arrays and plays ranges of it
 * through stream_. Play requests end in Start, which turns packed positions back into disc frames.
 * When a range runs out, the stream calls Ended, which only posts a message; OnMessage later
 * receives it through the window hook and loops or stops. The flag playing_ records what the
 * player was asked to do, and clearing it makes notices still in the queue harmless.
 */
#include "sound/cd_audio.h"

#include "files/shift_jis.h"
#include "base/error_log.h"

namespace tv {
namespace {

constexpr uint32_t kToEnd = 0xFFFFFFFFu;
// Travels in the notice's lParam, so OnMessage can ignore a notice from the other kind of device.
constexpr uint32_t kVirtualDevice = 1;
constexpr uint32_t kDriveDevice = 2;

void Log(const char* utf8) { ErrorLog(Sjis(utf8)); }

}  // namespace

CCDDA::CCDDA(Poster post, std::string hostFolder, AudioOutput* output, DriveFactory drive)
    : post_(std::move(post)), folder_(std::move(hostFolder)), drive_(std::move(drive)), stream_([this] { Ended(); }, output) {}

CCDDA::~CCDDA() { Terminate(); }

int CCDDA::Initialize(WindowHandle window) {
  window_.store(window);
  // Initialize may be called again; dropping the old hook first keeps it from being registered
  // twice.
  UnregisterHook();
  RegisterHook(window);
  return 0;
}

void CCDDA::Terminate() {
  Close();
  UnregisterHook();
}

// Track files win over a real drive. The members change only on success, so a failed attempt
// leaves the previous backend and table in place.
int CCDDA::OpenBackend() {
  std::unique_ptr<CdBackend> disc = MakeVirtualDisc(DiscFolder());
  CdToc toc;
  int r = disc->Open(&toc);
  if (r == 0) {
    device_ = kVirtualDevice;
  } else {
    disc = drive_ ? drive_() : nullptr;
    r = disc != nullptr ? disc->Open(&toc) : 1;
    if (r != 0) return r;
    device_ = kDriveDevice;
  }
  backend_ = std::move(disc);
  toc_ = std::move(toc);
  return 0;
}

int CCDDA::Open() {
  static const char* const kStatusFailures[] = {
      "CCDDA::OpenでMCI_STATUS(MCI_STATUS_NUMBER_OF_TRACKS)に失敗",
      "CCDDA::OpenでMCI_STATUS(MCI_STATUS_LENGTH)に失敗",
      "CCDDA::OpenでMCI_STATUS(MCI_STATUS_POSITION)に失敗",
      "CCDDA::OpenでMCI_STATUS(MCI_STATUS_LENGTH)に失敗",
  };
  bool wasOpen = open_;
  if (open_) Close();
  int r = OpenBackend();
  if (r == 1 && !wasOpen) {
    // A device left open by someone else is closed and tried once more.
    open_ = true;
    // Close does nothing unless open_ is set, which is why it is set just before.
    Close();
    r = OpenBackend();
  }
  if (r == 1) {
    Log("CCDDA::OpenでMCI_OPENに失敗");
    return 1;
  }
  if (r != 0) {
    // Codes 2 to 5 map to entries 0 to 3.
    Log(kStatusFailures[r - 2]);
    return r;
  }
  if (toc_.tracks.size() > 99) toc_.tracks.resize(99);
  trackCount_ = static_cast<int>(toc_.tracks.size());
  totalLength_ = PackMsf(toc_.Length());
  // Index 0 is unused. Tracks past the count are zeroed so that nothing remains of an earlier
  // disc.
  for (int t = 1; t <= 99; ++t) {
    bool present = t <= trackCount_;
    trackStart_[t] = present ? PackMsf(toc_.tracks[t - 1].start) : 0;
    trackLength_[t] = present ? PackMsf(toc_.tracks[t - 1].length) : 0;
  }
  open_ = true;
  return 0;
}

int CCDDA::Close() {
  if (open_) {
    if (playing_) Stop();
    // The stream stops before the backend it plays from is closed.
    stream_.Stop();
    if (backend_ != nullptr) backend_->Close();
    open_ = false;
  }
  return 0;
}

bool CCDDA::Start(uint32_t from, uint32_t to) {
  if (backend_ == nullptr) return false;
  uint32_t begin = UnpackMsf(from);
  uint32_t end = to == kToEnd ? toc_.End() : UnpackMsf(to);
  // A start inside the lead-in moves up to frame 150, so packed 0 plays from 0:02:00. An end past
  // the disc is refused, not shortened.
  if (begin < kFirstTrackStart) begin = kFirstTrackStart;
  if (end > toc_.End() || begin >= end) return false;
  return stream_.Play(*backend_, begin, end);
}

int CCDDA::PlayTracks(int32_t first, int32_t last) {
  pauseCount_ = 0;
  if (!open_ && Open() != 0) {
    Log("CCDDA::Playで、Openに失敗。");
    return 1;
  }
  if (last > trackCount_) {
    Log("CCDDA::Playで再生トラックが最大トラック数を超えています");
    return 2;
  }
  bool ok = first >= 1 && first <= trackCount_ && last >= first && toc_.tracks[first - 1].audio;
  uint32_t from = ok ? trackStart_[first] : 0;
  // The range ends where the track after `last` begins: tracks 3 to 4 of 10 stop at the start of
  // track 5. The last track has no successor and plays to the end of the disc.
  uint32_t to = first < trackCount_ && last < trackCount_ ? trackStart_[last + 1] : kToEnd;
  if (!ok || !Start(from, to)) {
    Log("CCDDA::PlayでMCI_PLAYに失敗");
    return 3;
  }
  playFrom_ = from;
  playTo_ = to;
  playing_ = true;
  return 0;
}

int CCDDA::PlayPositions(uint32_t from, uint32_t to, bool keepStart) {
  if (!open_) {
    Log("CCDDA::PlayDWが、Openされていないのに呼び出されました");
    return 1;
  }
  // An empty range counts as success and leaves a running play alone.
  if (from == to) return 0;
  if (!Start(from, to)) {
    Log("CCDDA::PlayDWでMCI_PLAYに失敗");
    return 2;
  }
  // Replay passes keepStart so that a loop after a pause returns to the original start, not to the
  // point of the pause.
  if (!keepStart) {
    playFrom_ = from;
    playTo_ = to;
  }
  playing_ = true;
  return 0;
}

int CCDDA::PlayPos(uint32_t from, uint32_t to) {
  pauseCount_ = 0;
  return PlayPositions(from, to, false);
}

int CCDDA::Stop() {
  if (!open_) {
    Log("CCDDA::Stopが、Openされていないのに呼び出されました");
    return 1;
  }
  if (!playing_) return 2;
  playing_ = false;
  stream_.Stop();
  return 0;
}

int CCDDA::Pause() {
  // Pauses nest. A second Pause raises the count to 2 and then returns 2 because nothing is
  // playing; two Replay calls are needed before sound resumes.
  if (pauseCount_ > 0) ++pauseCount_;
  if (pauseCount_ < 0) --pauseCount_;
  if (!open_) return 1;
  if (!playing_) return 2;
  pauseCount_ = 1;
  // Read while the stream still runs, because Replay resumes from this value.
  if (!CurrentPos(&pausedAt_)) {
    Log("CCDDA::PauseでGetCurrentPosに失敗");
    return 3;
  }
  Stop();
  return 0;
}

int CCDDA::Replay() {
  if (!open_) return 1;
  if (pauseCount_ == 0) return 0;
  if (--pauseCount_ == 0) PlayPositions(pausedAt_, playTo_, true);
  return 0;
}

bool CCDDA::CurrentPos(uint32_t* pos) {
  if (backend_ == nullptr) return false;
  *pos = PackMsf(stream_.Position());
  return true;
}

uint32_t CCDDA::GetCurrentPos() {
  if (!open_) return 0;
  uint32_t pos = 0;
  if (!CurrentPos(&pos)) {
    Log("CCDDA::GetCurrentPosでMCI_STATUS(MCI_STATUS_POSITION)に失敗");
    return 0;
  }
  return pos;
}

int CCDDA::Eject(int32_t flag) {
  // With no disc open, the folder is scanned to learn which kind of disc would be used.
  bool isVirtual = open_ ? backend_->Virtual() : !ScanVirtualDisc(DiscFolder()).tracks.empty();
  if (isVirtual) {
    // No door: opening it ends the play, silently, so nothing loops.
    if (flag != 0 && open_ && playing_) {
      playing_ = false;
      stream_.Stop();
    }
    return 0;
  }
  if (open_ && flag != 0 && playing_) {
    playing_ = false;
    stream_.Stop();
  }
  std::unique_ptr<CdBackend> drive = drive_ ? drive_() : nullptr;
  // Without an open disc, a temporary drive object works the door and is released on return.
  CdBackend* door = open_ ? backend_.get() : drive.get();
  if (door == nullptr || !door->Door(flag != 0)) return 1;
  if (flag != 0 && open_) open_ = false;  // the disc is out
  return 0;
}

// Reads just the two atomics and the poster, leaving playing_ and the loop to OnMessage, so it
// does not depend on the main thread.
void CCDDA::Ended() {
  WindowHandle w = window_.load();
  if (post_) post_(WindowMessage{w, wm::kMciNotify, wm::kMciNotifySuccessful, static_cast<int32_t>(device_.load())});
}

int32_t CCDDA::OnMessage(WindowHandle, uint32_t message, uint32_t wParam, int32_t lParam) {
  if (message != wm::kMciNotify || wParam != wm::kMciNotifySuccessful || static_cast<uint32_t>(lParam) != device_.load()) return 0;
  // A notice that a later play or a stop overtook is stale.
  if (!open_ || !playing_ || !stream_.Finished()) return 0;
  if (loop_) {
    // If the range cannot restart, Stop clears playing_ so that IsPlay does not go on reporting a
    // play.
    if (!Start(playFrom_, playTo_)) Stop();
  } else {
    Stop();
  }
  return 0;
}

}  // namespace tv
