/*
 * Sends MIDI through an ALSA sequencer port subscribed to the destination. Connect builds the
 * client, port, subscription and encoder, so a sink that exists is ready to send. Short messages
 * are encoded into events first, while long ones go out as SysEx; both bypass the queue and are
 * delivered directly.
 */
#include "sound/alsa_seq_sink.h"

#include <alsa/asoundlib.h>

namespace tv {

std::unique_ptr<AlsaSeqSink> AlsaSeqSink::Connect(const std::string& address) {
  std::unique_ptr<AlsaSeqSink> sink(new AlsaSeqSink);
  if (snd_seq_open(&sink->seq_, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
    // Cleared so that the destructor does not close it. Later failures rely on the destructor to
    // release what was already made.
    sink->seq_ = nullptr;
    return nullptr;
  }
  snd_seq_set_client_name(sink->seq_, "Tamvero");
  sink->port_ = snd_seq_create_simple_port(sink->seq_, "MIDI out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  snd_seq_addr_t to{};
  if (sink->port_ < 0 || snd_seq_parse_address(sink->seq_, &to, address.c_str()) < 0 ||
      snd_seq_connect_to(sink->seq_, sink->port_, to.client, to.port) < 0 || snd_midi_event_new(16, &sink->encoder_) < 0)
    return nullptr;
  return sink;
}

AlsaSeqSink::~AlsaSeqSink() {
  if (encoder_ != nullptr) snd_midi_event_free(encoder_);
  if (seq_ != nullptr) snd_seq_close(seq_);
}

void AlsaSeqSink::ShortMessage(uint32_t packed) {
  uint8_t bytes[3] = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16)};
  // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the others two.
  int length = (bytes[0] & 0xF0) == 0xC0 || (bytes[0] & 0xF0) == 0xD0 ? 2 : 3;
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  // Drops any half-built message or running status, so each call is encoded on its own.
  snd_midi_event_reset_encode(encoder_);
  if (snd_midi_event_encode(encoder_, bytes, length, &ev) <= 0 || ev.type == SND_SEQ_EVENT_NONE) return;
  snd_seq_ev_set_source(&ev, port_);
  snd_seq_ev_set_subs(&ev);
  snd_seq_ev_set_direct(&ev);
  snd_seq_event_output_direct(seq_, &ev);
}

void AlsaSeqSink::LongMessage(const uint8_t* data, size_t size) {
  if (size == 0) return;
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  // The event points at `data` and does not copy it.
  snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(size), const_cast<uint8_t*>(data));
  snd_seq_ev_set_source(&ev, port_);
  snd_seq_ev_set_subs(&ev);
  snd_seq_ev_set_direct(&ev);
  snd_seq_event_output_direct(seq_, &ev);
}

void AlsaSeqSink::Reset() {
  for (uint32_t c = 0; c < 16; ++c) {
    // For channel 2 this packs to 0x7BB2, sent as B2 7B 00.
    ShortMessage(0xB0 | c | 123u << 8);  // all notes off
    ShortMessage(0xB0 | c | 120u << 8);  // all sound off
  }
}

}  // namespace tv
