// A sink that records what it was sent.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/midi_output.h"

namespace tv::test {

// The status is the lowest byte, then the two data bytes: 0x90 | 60 << 8 | 100 << 16 gives 0x90,
// 60 and 100.
struct SentMessage {
  uint32_t at;  // fake clock ms
  uint32_t packed;
  uint8_t Status() const { return packed & 0xFF; }
  uint8_t Data1() const { return (packed >> 8) & 0xFF; }
  uint8_t Data2() const { return (packed >> 16) & 0xFF; }
};

// The mutex guards the two message lists, not the counters. Tests that read the lists directly
// must do so while no other thread is sending.
class RecordingSink final : public MidiSink {
 public:
  // The clock is not owned and is read at every message, so it must outlive the sink. Without one,
  // each time is 0.
  explicit RecordingSink(const uint32_t* clock = nullptr) : clock_(clock) {}
  void Open(int) override { ++opens; }
  void ShortMessage(uint32_t packed) override {
    std::lock_guard<std::mutex> lock(mutex_);
    sent.push_back({clock_ ? *clock_ : 0, packed});
  }
  void LongMessage(const uint8_t* data, size_t size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    exclusive.emplace_back(data, data + size);
  }
  void Reset() override { ++resets; }
  void Close() override { ++closes; }

  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent.size();
  }

  std::vector<SentMessage> sent;
  std::vector<std::vector<uint8_t>> exclusive;
  int opens = 0, resets = 0, closes = 0;

 private:
  const uint32_t* clock_;
  std::mutex mutex_;
};

}  // namespace tv::test
