/*
 * Play hands a command with a fresh serial to the stream's thread, which either fills the ring
 * from the source or waits out the length by the clock. The output's callback drains the ring and
 * counts the frames it mixed. Both sides compare serials to tell the current play from an older
 * one, so Stop only has to set the serial to 0 and need not wait for the thread.
 */
#include "sound/cd_stream.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tv {
namespace {

constexpr size_t kBlock = 1024;

// Takes less than 1000 ms, as nanosleep rejects a nanosecond part of a full second.
void NapMs(long ms) {
  timespec t{0, ms * 1'000'000L};
  nanosleep(&t, nullptr);
}

}  // namespace

// thread_ is the last member declared, so the fields Run uses are ready before it starts.
CdStream::CdStream(std::function<void()> ended, AudioOutput* output)
    : ended_(std::move(ended)), fixedOutput_(output), thread_([this] { Run(); }) {}

CdStream::~CdStream() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    // The loops in Stream do not look at quit_; serial 0 is what gets the thread out of them for
    // the join.
    serial_.store(0);
  }
  wake_.notify_all();
  thread_.join();
  DetachOutput();
}

void CdStream::DetachOutput() {
  // An output the frame has already closed is gone with its streams.
  if (attached_ != nullptr && (attached_ == fixedOutput_ || attached_ == SharedAudioOutput())) attached_->Detach(this);
  attached_ = nullptr;
}

uint64_t CdStream::NowMs() const {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1'000'000u;
}

bool CdStream::Play(CdBackend& backend, uint32_t from, uint32_t to) {
  Stop();
  AudioOutput* output = fixedOutput_ != nullptr ? fixedOutput_ : SharedAudioOutput();
  Command c;
  if (output != nullptr) {
    if (attached_ != output) {
      DetachOutput();
      output->Attach(this);
      attached_ = output;
    }
    rate_ = output->SampleRate();
    // Stop has already run, so a range that cannot be read leaves the stream stopped.
    c.source = backend.Range(from, to, rate_);
    if (c.source == nullptr) return false;
  }
  c.serial = ++nextSerial_;
  // 0 means no play, so a counter that wraps skips it.
  if (c.serial == 0) c.serial = ++nextSerial_;
  c.from = from;
  c.to = to;
  c.output = output;
  // These are stored before serial_, so a Position call that sees the new serial also sees its
  // range and start time.
  from_.store(from);
  to_.store(to);
  clocked_.store(output == nullptr);
  startedMs_.store(NowMs());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    serial_.store(c.serial);
    pending_ = std::move(c);
    havePending_ = true;
  }
  wake_.notify_all();
  return true;
}

void CdStream::Stop() {
  if (serial_.load() == 0) return;
  // Taken while the serial still stands; with serial 0 Position would only return the old
  // stoppedAt_.
  stoppedAt_.store(Position());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    serial_.store(0);
  }
  wake_.notify_all();
}

uint32_t CdStream::Position() const {
  uint32_t s = serial_.load();
  if (s == 0) return stoppedAt_.load();
  uint32_t from = from_.load(), to = to_.load();
  uint64_t done = 0;
  if (clocked_.load()) {
    done = (NowMs() - startedMs_.load()) * kCdFramesPerSecond / 1000;
  } else if (heardSerial_.load() == s && rate_ > 0) {
    done = heardFrames_.load() * kCdFramesPerSecond / static_cast<uint64_t>(rate_);
  }
  return static_cast<uint32_t>(std::min<uint64_t>(from + done, to));
}

bool CdStream::Finished() const {
  uint32_t s = serial_.load();
  return s != 0 && endedSerial_.load() == s;
}

void CdStream::MixInto(float* out, size_t frames) {
  uint32_t s = serial_.load(std::memory_order_acquire);
  uint32_t want = flushTo_.load(std::memory_order_acquire);
  if (want != heardSerial_.load(std::memory_order_relaxed)) {
    ring_.Discard();
    // The count is cleared before heardSerial_ changes, so the new serial is not paired with the
    // old count.
    heardFrames_.store(0, std::memory_order_relaxed);
    heardSerial_.store(want, std::memory_order_release);
  }
  if (s == 0 || s != want) return;
  size_t n = ring_.MixInto(out, frames);
  heardFrames_.store(heardFrames_.load(std::memory_order_relaxed) + n, std::memory_order_release);
  // A short mix may just mean a slow drive; it ends the play only once the thread has marked its
  // last frame as written.
  if (n < frames && ring_.Readable() == 0 && writtenSerial_.load(std::memory_order_acquire) == s)
    endedSerial_.store(s, std::memory_order_release);
}

void CdStream::Run() {
  for (;;) {
    Command c;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || havePending_; });
      if (quit_) return;
      c = std::move(pending_);
      havePending_ = false;
    }
    if (!Current(c.serial)) continue;
    if (c.source != nullptr) {
      Stream(c);
    } else {
      Clocked(c);
    }
  }
}

void CdStream::Stream(Command& c) {
  // The callback throws away what an earlier play left in the ring before
  // this one writes.
  flushTo_.store(c.serial, std::memory_order_release);
  while (Current(c.serial) && heardSerial_.load(std::memory_order_acquire) != c.serial) NapMs(1);
  std::vector<float> block(2 * kBlock);
  while (Current(c.serial)) {
    if (ring_.Writable() < kBlock) {
      NapMs(5);
      continue;
    }
    size_t n = c.source->Read(block.data(), kBlock);
    if (n == 0) break;
    ring_.Write(block.data(), n);
  }
  c.source.reset();
  if (!Current(c.serial)) return;
  writtenSerial_.store(c.serial, std::memory_order_release);
  while (Current(c.serial) && endedSerial_.load(std::memory_order_acquire) != c.serial) NapMs(2);
  if (Current(c.serial)) ended_();
}

void CdStream::Clocked(const Command& c) {
  // At 75 disc frames a second, 750 frames last 10000 ms.
  uint64_t length = static_cast<uint64_t>(c.to - c.from) * 1000 / kCdFramesPerSecond;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(length);
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_until(lock, deadline, [&] { return quit_ || havePending_ || !Current(c.serial); })) return;
  endedSerial_.store(c.serial);
  // Play and Stop lock mutex_, so it must be free before ended_ runs, or a callback using them
  // would deadlock.
  lock.unlock();
  ended_();
}

}  // namespace tv
