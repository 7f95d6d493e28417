// MIDI output to an ALSA sequencer port (a hardware or external synth).
#pragma once

#include <memory>
#include <string>

#include "sound/midi_sink.h"

typedef struct _snd_seq snd_seq_t;
typedef struct snd_midi_event snd_midi_event_t;

namespace tv {

class AlsaSeqSink final : public MidiSink {
 public:
  // Null when the sequencer or the port `address` ("client:port" or a
  // client name) cannot be reached.
  static std::unique_ptr<AlsaSeqSink> Connect(const std::string& address);
  ~AlsaSeqSink() override;

  void Open(int) override {}
  void ShortMessage(uint32_t packed) override;
  void LongMessage(const uint8_t* data, size_t size) override;
  void Reset() override;
  void Close() override {}

 private:
  AlsaSeqSink() = default;
  snd_seq_t* seq_ = nullptr;
  snd_midi_event_t* encoder_ = nullptr;
  int port_ = -1;
};

}  // namespace tv
