// Standard MIDI Files built byte by byte for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tv::test {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// A header of `headerLength` bytes (6 in a well-formed file), then the
// tracks as chunks.
inline Bytes Smf(uint16_t division, std::initializer_list<Bytes> tracks, uint32_t headerLength = 6) {
  Bytes b = {'M', 'T', 'h', 'd'};
  Put32(b, headerLength);
  Bytes header(headerLength < 6 ? 6 : headerLength, 0);
  header[1] = 1;
  header[2] = static_cast<uint8_t>(tracks.size() >> 8);
  header[3] = static_cast<uint8_t>(tracks.size());
  header[4] = static_cast<uint8_t>(division >> 8);
  header[5] = static_cast<uint8_t>(division);
  b.insert(b.end(), header.begin(), header.begin() + (headerLength < 6 ? 6 : headerLength));
  for (const Bytes& t : tracks) {
    b.insert(b.end(), {'M', 'T', 'r', 'k'});
    Put32(b, static_cast<uint32_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
  }
  return b;
}

// A track's events with the end-of-track event appended.
inline Bytes Track(Bytes events) {
  events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  return events;
}

}  // namespace tv::test
