#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "sound/midi_timer.h"

namespace tv {
namespace {

constexpr long kPeriodNs = 1'000'000;

timespec MonotonicNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

void Advance(timespec& t, long ns) {
  t.tv_nsec += ns;
  while (t.tv_nsec >= 1'000'000'000L) {
    t.tv_nsec -= 1'000'000'000L;
    ++t.tv_sec;
  }
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

MidiTickThread::MidiTickThread(MidiTick tick) : tick_(std::move(tick)), thread_([this] { Run(); }) {}

MidiTickThread::~MidiTickThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_.store(true);
  }
  wake_.notify_all();
  thread_.join();
}

uint32_t MidiTickThread::Now() {
  timespec t = MonotonicNow();
  return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1'000'000u);
}

uint32_t MidiTickThread::Start() {
  uint32_t id = lastId_.fetch_add(1) + 1;
  if (id == 0) id = lastId_.fetch_add(1) + 1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id_.store(id, std::memory_order_release);
  }
  wake_.notify_all();
  return id;
}

void MidiTickThread::Kill() { id_.store(0, std::memory_order_release); }

void MidiTickThread::Nap() {
  timespec t{0, kPeriodNs};
  nanosleep(&t, nullptr);
}

void MidiTickThread::Run() {
  // A default timer slack of 50 us would be a twentieth of every period.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // refused without the right: fine

  uint32_t running = 0;
  timespec deadline{};
  for (;;) {
    if (quit_.load()) return;
    uint32_t id = id_.load(std::memory_order_acquire);
    if (id == 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return quit_.load() || id_.load(std::memory_order_acquire) != 0; });
      continue;
    }
    if (id != running) {
      // A (re)started timer counts its periods from its own start.
      running = id;
      deadline = MonotonicNow();
      Advance(deadline, kPeriodNs);
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    Advance(deadline, kPeriodNs);
    // Far behind (the machine stalled): skip the missed periods instead of
    // firing them in a burst; the player catches up by its own clock.
    timespec now = MonotonicNow();
    timespec late = deadline;
    Advance(late, 20 * kPeriodNs);
    if (Before(late, now)) {
      deadline = now;
      Advance(deadline, kPeriodNs);
    }
    if (id_.load(std::memory_order_acquire) == running) tick_();
  }
}

}  // namespace tv
