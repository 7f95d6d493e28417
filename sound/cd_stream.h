// Plays ranges of a disc through the audio output: a thread of its own
// reads the backend's audio into a ring that the output's callback mixes,
// counts what was heard for the position, and reports the end of a range.
// Without an output a play runs by the clock alone, silent.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "sound/audio_output.h"
#include "sound/audio_ring.h"
#include "sound/cd_disc.h"

namespace tv {

class CdStream final : public AudioStream {
 public:
  // `ended` runs on the stream's thread when a range has been heard to its
  // end. `output` null: the shared output at each play.
  CdStream(std::function<void()> ended, AudioOutput* output = nullptr);
  ~CdStream() override;

  // Plays [from, to) frames of `backend`'s disc; false when it cannot be read.
  bool Play(CdBackend& backend, uint32_t from, uint32_t to);
  // Ends the play without a report.
  void Stop();
  // The frame being heard (where the last play stopped once it did).
  uint32_t Position() const;
  // The current play was heard to its end.
  bool Finished() const;

  void MixInto(float* out, size_t frames) override;

 private:
  struct Command {
    uint32_t serial = 0;
    uint32_t from = 0, to = 0;
    std::unique_ptr<PcmSource> source;  // null: by the clock
    AudioOutput* output = nullptr;
  };
  void Run();
  void Stream(Command& c);
  void Clocked(const Command& c);
  bool Current(uint32_t serial) const { return serial_.load() == serial; }
  uint64_t NowMs() const;
  void DetachOutput();

  std::function<void()> ended_;
  AudioOutput* fixedOutput_;
  AudioOutput* attached_ = nullptr;
  int rate_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  Command pending_;
  bool havePending_ = false;
  bool quit_ = false;

  // Play serial: the one now in effect (0 none); the one the callback has
  // switched to; the one whose last frame is written; the one that ended.
  std::atomic<uint32_t> serial_{0};
  uint32_t nextSerial_ = 0;
  std::atomic<uint32_t> flushTo_{0};
  std::atomic<uint32_t> heardSerial_{0};
  std::atomic<uint32_t> writtenSerial_{0};
  std::atomic<uint32_t> endedSerial_{0};
  std::atomic<uint64_t> heardFrames_{0};
  std::atomic<uint32_t> from_{kFirstTrackStart};
  std::atomic<uint32_t> to_{kFirstTrackStart};
  std::atomic<uint64_t> startedMs_{0};
  std::atomic<bool> clocked_{false};
  std::atomic<uint32_t> stoppedAt_{kFirstTrackStart};

  // On the heap: the ring's cache-line alignment is more than script
  // memory blocks, where the CD player lives, promise.
  std::unique_ptr<AudioRing> ringBlock_ = std::make_unique<AudioRing>(16384);
  AudioRing& ring_ = *ringBlock_;
  std::thread thread_;
};

}  // namespace tv
