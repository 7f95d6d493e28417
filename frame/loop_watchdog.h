// Keeps a script that never returns to the message loop from holding the
// program hostage. The loop's thread marks each call of the scenario; a
// thread of the watchdog's own hears termination signals and the user's
// close while the loop is busy:
// - SIGINT/SIGTERM: a close without a question goes to the loop; when the
//   loop has not taken it within the patience (the same scenario call still
//   runs), the running script is asked to stop. A second signal ends the
//   process at once.
// - A close by the user that the busy loop has not taken within the
//   patience: the close question is asked from the watchdog's thread, and
//   only Yes stops the script; a game merely busy loading is not cut off.
//   A loop that comes back in time gets the close as usual.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tv {

class LoopWatchdog {
 public:
  struct Actions {
    // Hands the loop a close: `asked` false closes without the question.
    // Called on the watchdog's thread.
    std::function<void(bool asked)> postClose;
    // Busy loop only: takes out a close by the user that waits, if any.
    std::function<bool()> takeUserClose;
    // The close question, on the watchdog's thread: true to close. Empty:
    // the game asks nothing, so a close is a close.
    std::function<bool()> confirmClose;
    // Stops the running script at its next jump, call or return.
    std::function<void()> stopScript;
  };

  explicit LoopWatchdog(Actions actions, std::chrono::milliseconds patience = std::chrono::seconds(2));
  ~LoopWatchdog();
  LoopWatchdog(const LoopWatchdog&) = delete;
  LoopWatchdog& operator=(const LoopWatchdog&) = delete;

  // The loop's thread, around every call of the scenario.
  void EnterScript();
  void LeaveScript();

  // Routes SIGINT and SIGTERM to this watchdog (one per process); the
  // destructor gives them back to the system.
  void InstallSignalHandlers();
  // What the signal handler does: counts, and ends the process at the
  // second signal since the watchdog was made. Async-signal-safe.
  static void NoteSignal(int signal);

 private:
  using Clock = std::chrono::steady_clock;
  void Watch();
  bool StillInCall(uint64_t call) const;

  Actions actions_;
  std::chrono::milliseconds patience_;
  // Held while the watchdog reads the desktop's messages, so the loop never
  // reads them at the same time.
  mutable std::mutex lock_;
  bool inScript_ = false;
  uint64_t call_ = 0;  // count of scenario calls
  Clock::time_point enteredAt_{};

  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool ending_ = false;
  uint32_t signalsSeen_ = 0;
  std::thread thread_;
};

}  // namespace tv
