// The 1 ms periodic tick that drives MIDI playback, and the millisecond
// clock it is measured with. The real one is a thread of ours sleeping to
// absolute deadlines; tests drive a fake by hand.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tv {

class MidiTimer {
 public:
  virtual ~MidiTimer() = default;
  // Milliseconds, wrapping.
  virtual uint32_t Now() = 0;
  // Starts a periodic 1 ms timer calling `tick`, replacing a running one
  // (also when called from inside `tick`). Returns its non-zero id.
  virtual uint32_t Start() = 0;
  // After Kill no new tick begins; one already running may finish.
  virtual void Kill() = 0;
  // The running timer's id, 0 when none runs.
  virtual uint32_t Id() const = 0;
  // Sleeps about 1 ms (used while waiting for a tick to finish).
  virtual void Nap() = 0;
};

// The callback of a running timer.
using MidiTick = std::function<void()>;

// A timer whose clock and ticks are driven by hand: tests, benchmarks and
// rendering faster than real time.
class ManualMidiTimer final : public MidiTimer {
 public:
  uint32_t now = 0;
  uint32_t Now() override { return now; }
  uint32_t Start() override { return id_ = ++last_ == 0 ? ++last_ : last_; }
  void Kill() override { id_ = 0; }
  uint32_t Id() const override { return id_; }
  void Nap() override {}

 private:
  uint32_t id_ = 0, last_ = 0;
};

class MidiTickThread final : public MidiTimer {
 public:
  explicit MidiTickThread(MidiTick tick);
  ~MidiTickThread() override;

  uint32_t Now() override;
  uint32_t Start() override;
  void Kill() override;
  uint32_t Id() const override { return id_.load(std::memory_order_acquire); }
  void Nap() override;

 private:
  void Run();

  MidiTick tick_;
  std::atomic<uint32_t> id_{0};
  std::atomic<uint32_t> lastId_{0};
  std::atomic<bool> quit_{false};
  std::mutex mutex_;  // only for waking the idle thread
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace tv
