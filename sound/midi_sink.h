// Where MIDI messages go: a synthesizer, a sequencer port, or nowhere. The
// player opens it by number (-1: the default output) and may send from its
// tick thread; implementations take messages from any one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tv {

class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // An open sink stays open; messages to a sink that could not open are dropped.
  virtual void Open(int device) = 0;
  // Status | data1 << 8 | data2 << 16.
  virtual void ShortMessage(uint32_t packed) = 0;
  // A whole exclusive message, 0xF0 first.
  virtual void LongMessage(const uint8_t* data, size_t size) = 0;
  // Silences every note on every channel.
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

// No synthesizer and no port: every message is dropped.
class SilentMidiSink final : public MidiSink {
 public:
  void Open(int) override {}
  void ShortMessage(uint32_t) override {}
  void LongMessage(const uint8_t*, size_t) override {}
  void Reset() override {}
  void Close() override {}
};

// The bytes between the framing 0xF0 and a final 0xF7, as synthesizers that
// take exclusive messages without their frame want them.
inline void ExclusiveBody(const uint8_t* data, size_t size, const uint8_t** body, size_t* bodySize) {
  if (size > 0 && data[0] == 0xF0) ++data, --size;
  if (size > 0 && data[size - 1] == 0xF7) --size;
  *body = data;
  *bodySize = size;
}

}  // namespace tv
