/*
 * Receives MIDI from other sequencer clients and hands each note or controller event to the sink
 * as a status byte and two data bytes. Open connects the ports and stores everything the reader
 * thread needs before starting it; the thread then sleeps in poll until events or a wake-up
 * arrive. Close wakes and joins the thread before releasing what it uses. The sink runs on the
 * reader thread, not on the caller's.
 */
#include "input/alsa_midi_input.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tv {
namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";

// MIDI data bytes have 7 bits, so 200 becomes 127 instead of looking like a status byte.
uint8_t DataByte(unsigned v) { return v > 0x7F ? 0x7F : uint8_t(v); }

}  // namespace

int AlsaMidiInput::Open(Sink sink) {
  Close();
  // Containers and machines without sound have no sequencer; that is no
  // error, and alsa-lib must not print one.
  if (access(kSequencerDevice, R_OK | W_OK) != 0) return 0;
  // Non-blocking, so that reading an empty queue returns an error and the reader goes back to
  // poll, where Close can wake it.
  if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
    seq_ = nullptr;
    return 0;
  }
  snd_seq_set_client_name(seq_, "Tamvero");
  port_ = snd_seq_create_simple_port(seq_, "MIDI keyboard", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                     SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  int count = port_ >= 0 ? Subscribe() : 0;
  // With nothing subscribed there is no eventfd and no thread; the test below then undoes the open
  // in both cases.
  wake_ = count > 0 ? eventfd(0, EFD_CLOEXEC) : -1;
  if (wake_ < 0) {
    Close();
    return 0;
  }
  // Must be set before the thread starts, as the first event may call it at once.
  sink_ = std::move(sink);
  reader_ = std::thread([this] { Read(); });
  return count;
}

std::vector<SequencerPort> InputCandidates(std::vector<SequencerPort> ports, int self) {
  constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
  std::erase_if(ports, [self](const SequencerPort& p) {
    // Both read bits are required: a port that can be read but not subscribed to is dropped.
    return p.client == SND_SEQ_CLIENT_SYSTEM || p.client == self || (p.capabilities & kReadable) != kReadable ||
           (p.capabilities & SND_SEQ_PORT_CAP_NO_EXPORT) != 0;
  });
  std::sort(ports.begin(), ports.end(), [](const SequencerPort& a, const SequencerPort& b) {
    return a.client != b.client ? a.client < b.client : a.port < b.port;
  });
  return ports;
}

int AlsaMidiInput::Subscribe() {
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  std::vector<SequencerPort> ports;
  // Starting from -1 makes the first query return the lowest client; the ports below work the same
  // way.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq_, client) >= 0) {
    int c = snd_seq_client_info_get_client(client);
    snd_seq_port_info_set_client(port, c);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq_, port) >= 0) {
      ports.push_back({c, snd_seq_port_info_get_port(port), snd_seq_port_info_get_capability(port)});
    }
  }
  int count = 0;
  for (const SequencerPort& p : InputCandidates(std::move(ports), snd_seq_client_id(seq_))) {
    if (count == kMaxInputs) break;
    // Only successful connections count, so a port that refuses does not use up one of the 8
    // places.
    if (snd_seq_connect_from(seq_, port_, p.client, p.port) >= 0) ++count;
  }
  return count;
}

void AlsaMidiInput::Read() {
  int n = snd_seq_poll_descriptors_count(seq_, POLLIN);
  std::vector<pollfd> fds(size_t(n) + 1);
  fds[0] = {wake_, POLLIN, 0};
  snd_seq_poll_descriptors(seq_, fds.data() + 1, unsigned(n), POLLIN);
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the sequencer's events, so a stop request is not held up by waiting input.
    if (fds[0].revents != 0) return;
    snd_seq_event_t* ev = nullptr;
    for (;;) {
      int r = snd_seq_event_input(seq_, &ev);
      if (r == -ENOSPC) continue;  // the queue overran; later events still count
      if (r < 0 || ev == nullptr) break;
      // Every other kind of event is ignored.
      uint8_t channel = 0;
      switch (ev->type) {
        case SND_SEQ_EVENT_NOTEON:
        case SND_SEQ_EVENT_NOTEOFF:
          channel = ev->data.note.channel & 0x0F;
          // A note-on for channel 2 gives 0x90 | 2 = 0x92.
          sink_(uint8_t((ev->type == SND_SEQ_EVENT_NOTEON ? 0x90 : 0x80) | channel), DataByte(ev->data.note.note),
                DataByte(ev->data.note.velocity));
          break;
        case SND_SEQ_EVENT_CONTROLLER:
          // A controller number above 127 is dropped, since clamping it would name another
          // controller; a value of 300 is merely clamped to 127.
          if (ev->data.control.param > 0x7F || ev->data.control.value < 0) break;
          sink_(uint8_t(0xB0 | (ev->data.control.channel & 0x0F)), uint8_t(ev->data.control.param),
                DataByte(unsigned(ev->data.control.value)));
          break;
        default:
          break;
      }
    }
  }
}

// Does nothing harmful when nothing is open, which Open and the destructor rely on. It must not be
// called from the sink, as the reader would then join itself.
void AlsaMidiInput::Close() {
  if (reader_.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t w = write(wake_, &one, sizeof one);
    reader_.join();
  }
  if (wake_ >= 0) close(wake_);
  wake_ = -1;
  if (seq_ != nullptr) snd_seq_close(seq_);
  seq_ = nullptr;
  port_ = -1;
  sink_ = nullptr;
}

int AlsaMidiInput::Client() const { return seq_ ? snd_seq_client_id(seq_) : -1; }

}  // namespace tv
