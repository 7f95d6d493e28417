#include "frame/loop_watchdog.h"

#include <signal.h>
#include <unistd.h>

#include <optional>

namespace tv {
namespace {

std::atomic<uint32_t> gSignals{0};
std::atomic<uint32_t> gSignalsBefore{0};  // when the watchdog was made
std::atomic<LoopWatchdog*> gInstalled{nullptr};

void OnTerminationSignal(int signal) { LoopWatchdog::NoteSignal(signal); }

// How often the watchdog looks, and how long the loop must be busy before
// the watchdog reads the desktop's messages itself.
constexpr auto kTick = std::chrono::milliseconds(50);
constexpr auto kBusyBeforeReading = std::chrono::milliseconds(500);

}  // namespace

void LoopWatchdog::NoteSignal(int signal) {
  if (gSignals.fetch_add(1) - gSignalsBefore.load() >= 1) {
    // The second one: the user means it. The usual status of a death by
    // that signal, without running anything more of the program.
    _exit(128 + signal);
  }
}

LoopWatchdog::LoopWatchdog(Actions actions, std::chrono::milliseconds patience)
    : actions_(std::move(actions)), patience_(patience) {
  signalsSeen_ = gSignals.load();
  gSignalsBefore = signalsSeen_;
  thread_ = std::thread([this] { Watch(); });
}

LoopWatchdog::~LoopWatchdog() {
  if (gInstalled.load() == this) {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    gInstalled = nullptr;
  }
  {
    std::lock_guard<std::mutex> g(wakeLock_);
    ending_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void LoopWatchdog::InstallSignalHandlers() {
  gInstalled = this;
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void LoopWatchdog::EnterScript() {
  std::lock_guard<std::mutex> g(lock_);
  inScript_ = true;
  ++call_;
  enteredAt_ = Clock::now();
}

void LoopWatchdog::LeaveScript() {
  std::lock_guard<std::mutex> g(lock_);
  inScript_ = false;
}

bool LoopWatchdog::StillInCall(uint64_t call) const {
  std::lock_guard<std::mutex> g(lock_);
  return inScript_ && call_ == call;
}

void LoopWatchdog::Watch() {
  // The signal handler only counts; this thread turns the count into
  // actions, so nothing but an atomic add runs in the handler.
  std::optional<Clock::time_point> signalAt;
  uint64_t signalCall = 0;
  std::optional<Clock::time_point> closeAt;
  uint64_t closeCall = 0;
  std::unique_lock<std::mutex> wakeGuard(wakeLock_);
  while (!ending_) {
    wake_.wait_for(wakeGuard, kTick);
    if (ending_) break;
    wakeGuard.unlock();
    const Clock::time_point now = Clock::now();

    if (uint32_t seen = gSignals.load(); seen != signalsSeen_ && !signalAt) {
      signalsSeen_ = seen;
      signalAt = now;
      {
        std::lock_guard<std::mutex> g(lock_);
        signalCall = inScript_ ? call_ : 0;
      }
      if (actions_.postClose) actions_.postClose(false);
    }
    if (signalAt) {
      if (signalCall == 0 || !StillInCall(signalCall)) {
        signalAt.reset();  // the loop is free: it takes the close
      } else if (now - *signalAt >= patience_) {
        if (actions_.stopScript) actions_.stopScript();
        signalAt.reset();
      }
    }

    if (!closeAt) {
      std::lock_guard<std::mutex> g(lock_);
      if (inScript_ && now - enteredAt_ >= kBusyBeforeReading && actions_.takeUserClose && actions_.takeUserClose()) {
        closeAt = now;
        closeCall = call_;
      }
    } else if (!StillInCall(closeCall)) {
      closeAt.reset();  // back in time: the loop asks as it always does
      if (actions_.postClose) actions_.postClose(true);
    } else if (now - *closeAt >= patience_) {
      closeAt.reset();
      bool close = !actions_.confirmClose || actions_.confirmClose();
      if (close) {
        // Still busy: stop the script; the close without a question then
        // ends the game as after a script failure.
        if (StillInCall(closeCall) && actions_.stopScript) actions_.stopScript();
        if (actions_.postClose) actions_.postClose(false);
      }
    }
    wakeGuard.lock();
  }
}

}  // namespace tv
