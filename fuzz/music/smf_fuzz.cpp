// Any bytes as a MIDI file: the parser refuses or accepts, never reads past
// the data, and what it accepts is a list the player can walk.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/smf_song.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that any read past them is caught.
  std::vector<uint8_t> file(data, data + size);
  tv::MidiSong song;
  if (!tv::ParseSmf(file.data(), file.size(), &song)) return 0;
  for (size_t i = 0; i < song.records.size(); ++i) {
    const tv::MidiRecord& r = song.records[i];
    if (r.status == 0xF0 && tv::ExclusiveIndexOf(r) >= song.exclusive.size()) std::abort();
    if (r.status == 0xFF && (i + 1 >= song.records.size() || song.records[i + 1].status != 0)) std::abort();
    if (r.status != 0 && r.status != 0xF0 && r.status != 0xFF && (r.status < 0x80 || r.status > 0xEF)) std::abort();
  }
  for (const auto& e : song.exclusive)
    if (e.empty() || e[0] != 0xF0) std::abort();
  return 0;
}
