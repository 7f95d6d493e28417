// MIDI input through the ALSA sequencer: one input port of ours, subscribed
// to the readable ports other clients export, read on a thread of its own.
#pragma once

#include <thread>
#include <vector>

#include "input/midi_input.h"

typedef struct _snd_seq snd_seq_t;

namespace tv {

// A port of the sequencer as it announces itself.
struct SequencerPort {
  int client = 0, port = 0;
  unsigned capabilities = 0;  // SND_SEQ_PORT_CAP_* bits
};

// The ports to subscribe to, in client:port order: readable and exported
// ports of clients other than the system client and `self`.
std::vector<SequencerPort> InputCandidates(std::vector<SequencerPort> ports, int self);

class AlsaMidiInput : public MidiInputSource {
 public:
  static constexpr int kMaxInputs = 8;

  ~AlsaMidiInput() override { Close(); }
  // Subscribes in client:port order, never to the system client or our own,
  // at most 8 ports. No sequencer or no port: 0, and nothing is reported.
  int Open(Sink sink) override;
  void Close() override;

  // Our client number while open, else -1 (for tests).
  int Client() const;

 private:
  int Subscribe();
  void Read();

  snd_seq_t* seq_ = nullptr;
  int port_ = -1;
  int wake_ = -1;  // eventfd that stops the reader
  Sink sink_;
  std::thread reader_;
};

}  // namespace tv
