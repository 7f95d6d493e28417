// A Standard MIDI File merged into one time-ordered list of records, the
// form the player walks. Parsing trusts nothing: every read is checked
// against the file, and a file that would need a byte past its end, or a
// system status the format does not size, is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

struct MidiRecord {
  uint32_t delta = 0;  // ticks after the previous record
  uint8_t status = 0;  // 0x80-0xEF channel message, 0xF0 exclusive, 0xFF tempo, 0 nothing
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

struct MidiSong {
  uint16_t division = 0;  // ticks per quarter note
  std::string name;       // last track name of the first track
  std::vector<MidiRecord> records;
  // Each entry is 0xF0 followed by the event's bytes as the file stores them.
  std::vector<std::vector<uint8_t>> exclusive;
};

// False when the file is malformed; `song` is then left as it was.
bool ParseSmf(const uint8_t* data, size_t size, MidiSong* song);

// A tempo record pair's value: low half in the first record, high in the second.
inline uint32_t TempoOf(const MidiRecord& first, const MidiRecord& second) {
  return static_cast<uint32_t>(first.data1) | static_cast<uint32_t>(first.data2) << 8 |
         static_cast<uint32_t>(second.data1) << 16 | static_cast<uint32_t>(second.data2) << 24;
}
// A system-exclusive record's index into the exclusive table.
inline uint32_t ExclusiveIndexOf(const MidiRecord& r) { return static_cast<uint32_t>(r.data1) | static_cast<uint32_t>(r.data2) << 8; }

}  // namespace tv
