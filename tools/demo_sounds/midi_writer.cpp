/*
 * Collects ready-encoded MIDI events with absolute ticks and turns them into the bytes of a file.
 * Calls on a track may come in any order of time, because Chunk sorts a copy of the events and
 * only then writes the gaps between them; MidiFile puts the header in front of the chunks.
 */
#include "tools/demo_sounds/midi_writer.h"

#include <algorithm>

namespace demo {
namespace {

// Writes seven bits a byte, highest group first, with the top bit set on all but the last: 480
// becomes 0x83 0x60. Zero still gives one byte, and five bytes are enough for 32 bits.
void Number(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = v & 0x7F;
    v >>= 7;
  } while (v != 0);
  while (n-- > 0) out.push_back(static_cast<uint8_t>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

void Big(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

void MidiTrack::Tempo(uint32_t tick, uint32_t us) {
  events_.push_back({tick, 1, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}});
}

void MidiTrack::Name(uint32_t tick, const std::string& name) {
  Event e{tick, 1, {0xFF, 0x03}};
  Number(e.bytes, static_cast<uint32_t>(name.size()));
  e.bytes.insert(e.bytes.end(), name.begin(), name.end());
  events_.push_back(e);
}

void MidiTrack::Program(uint32_t tick, int channel, int program) {
  events_.push_back({tick, 1, {uint8_t(0xC0 | channel), uint8_t(program)}});
}

void MidiTrack::Controller(uint32_t tick, int channel, int controller, int value) {
  events_.push_back({tick, 1, {uint8_t(0xB0 | channel), uint8_t(controller), uint8_t(value)}});
}

// At equal ticks the off (order 0) sorts before the on (order 2), so a repeated note is released
// before it is struck again. For the same reason the length must be above 0.
void MidiTrack::Note(uint32_t tick, uint32_t length, int channel, int note, int velocity) {
  events_.push_back({tick, 2, {uint8_t(0x90 | channel), uint8_t(note), uint8_t(velocity)}});
  events_.push_back({tick + length, 0, {uint8_t(0x80 | channel), uint8_t(note), 0}});
}

void MidiTrack::Exclusive(uint32_t tick, const std::vector<uint8_t>& body) {
  Event e{tick, 0, {0xF0}};
  // The length leaves out the 0xF0 but counts the closing 0xF7, which the caller supplies in the
  // body.
  Number(e.bytes, static_cast<uint32_t>(body.size()));
  e.bytes.insert(e.bytes.end(), body.begin(), body.end());
  events_.push_back(e);
}

std::vector<uint8_t> MidiTrack::Chunk() const {
  std::vector<Event> sorted = events_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  std::vector<uint8_t> body;
  uint32_t now = 0;
  for (const Event& e : sorted) {
    Number(body, e.tick - now);
    now = e.tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  // The end-of-track event, with a gap of 0. It belongs to the body, so it must be added before
  // the size is taken.
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
  Big(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> MidiFile(const std::vector<MidiTrack>& tracks, uint16_t ticksPerQuarter) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  Big(out, static_cast<uint32_t>(tracks.size()), 2);
  Big(out, ticksPerQuarter, 2);
  for (const MidiTrack& t : tracks) {
    std::vector<uint8_t> chunk = t.Chunk();
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

}  // namespace demo
