/*
 * Reads a MIDI file's tracks side by side and merges their events into one record list. ParseSmf
 * sets a cursor on each track chunk, then works in passes: it finds the shortest wait, hands it to
 * the Merger, and takes one event from the tracks that are due. SmfReader does the bounded reads,
 * while Merger turns an event into records and carries time over from events that leave none. A
 * failure at any step drops the song under construction.
 */
#include "sound/smf_song.h"

#include <algorithm>
#include <limits>

namespace tv {
namespace {

// Takes the high byte first: 01 E0 gives 1 * 256 + 224 = 480. The caller must have checked that
// the bytes exist.
uint32_t BigEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

// One track's cursor. Reads are bounded by the file; the track's own end
// only decides when it has no events left, as files in the wild overrun it.
struct TrackCursor {
  size_t at = 0;
  size_t end = 0;  // one past the chunk's last byte
  uint32_t wait = 0;
  uint8_t runningStatus = 0;
  // A single leftover byte also counts as the end: with `end` at 100, a cursor at 99 is finished.
  bool AtEnd() const { return at + 1 >= end; }
};

class SmfReader {
 public:
  SmfReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Byte(TrackCursor& t, uint8_t* out) {
    if (t.at >= size_) return false;
    *out = data_[t.at++];
    return true;
  }
  // Seven bits per byte, high part first, with the top bit set on all but the last byte: 81 48
  // gives 1 * 128 + 72 = 200.
  bool Number(TrackCursor& t, uint32_t* out) {
    uint32_t v = 0;
    uint8_t b = 0;
    do {
      if (!Byte(t, &b)) return false;
      v = v << 7 | (b & 0x7F);
    } while (b & 0x80);
    *out = v;
    return true;
  }
  // `length` bytes from the cursor, which then moves past them.
  bool Span(TrackCursor& t, uint32_t length, const uint8_t** out) {
    // Compares with what is left instead of adding to the cursor, so a huge length cannot wrap
    // round and pass.
    if (length > size_ - std::min(t.at, size_)) return false;
    *out = data_ + t.at;
    t.at += length;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

class Merger {
 public:
  Merger(SmfReader& reader, MidiSong& song) : in_(reader), song_(song) {}

  // Appends what the track's next event gives; false when it is malformed.
  bool Event(TrackCursor& t, bool firstTrack) {
    uint8_t status = 0;
    if (!in_.Byte(t, &status)) return false;
    uint8_t first = 0;
    bool haveFirst = false;
    // A byte below 0x80 in the status position is already the first data byte, and the track's
    // last channel status applies again. Without an earlier one the event is malformed. System and
    // meta events leave runningStatus alone.
    if (status < 0x80) {
      if (t.runningStatus == 0) return false;
      first = status;
      haveFirst = true;
      status = t.runningStatus;
    }
    if (status < 0xF0) {
      t.runningStatus = status;
      MidiRecord r;
      r.status = status;
      if (!haveFirst && !in_.Byte(t, &first)) return false;
      r.data1 = first;
      // Program change and channel pressure carry one data byte, so data2 stays 0 for them.
      bool oneByte = status >= 0xC0 && status <= 0xDF;
      if (!oneByte && !in_.Byte(t, &r.data2)) return false;
      Append(r);
      return true;
    }
    switch (status) {
      case 0xFE:
        return true;
      case 0xF0:
      case 0xF7: {
        uint32_t length = 0;
        const uint8_t* bytes = nullptr;
        if (!in_.Number(t, &length) || !in_.Span(t, length, &bytes)) return false;
        MidiRecord r;
        // The bytes of a 0xF7 event are skipped, but its empty record is still appended and takes
        // the waiting time.
        if (status == 0xF0) {
          if (song_.exclusive.size() > 0xFFFF) return false;  // the record cannot name it
          uint32_t index = static_cast<uint32_t>(song_.exclusive.size());
          std::vector<uint8_t> entry;
          entry.reserve(length + 1);
          entry.push_back(0xF0);
          entry.insert(entry.end(), bytes, bytes + length);
          song_.exclusive.push_back(std::move(entry));
          r.status = 0xF0;
          r.data1 = static_cast<uint8_t>(index);
          r.data2 = static_cast<uint8_t>(index >> 8);
        }
        Append(r);
        return true;
      }
      case 0xFF: {
        uint8_t type = 0;
        uint32_t length = 0;
        const uint8_t* bytes = nullptr;
        if (!in_.Byte(t, &type) || !in_.Number(t, &length) || !in_.Span(t, length, &bytes)) return false;
        // A tempo does not fit one record's two data bytes, so it takes two. 500000 is 0x07A120:
        // the first record holds 20 and A1, the second 07 and 00 with a delta of 0. The pair must
        // stay adjacent for TempoOf.
        if (type == 0x51) {
          uint32_t tempo = 0;
          for (uint32_t i = 0; i < length; ++i) tempo = tempo * 256 + bytes[i];
          if (tempo == 0) return true;
          MidiRecord low, high;
          low.status = 0xFF;
          low.data1 = static_cast<uint8_t>(tempo);
          low.data2 = static_cast<uint8_t>(tempo >> 8);
          high.data1 = static_cast<uint8_t>(tempo >> 16);
          high.data2 = static_cast<uint8_t>(tempo >> 24);
          Append(low);
          Append(high);
          return true;
        }
        if (type == 3 && firstTrack) song_.name.assign(reinterpret_cast<const char*>(bytes), length);
        // Other meta events, end of track among them, leave an empty record that only carries
        // time.
        Append(MidiRecord{});
        return true;
      }
      default:
        return false;  // 0xF1-0xFD carry no size the format defines
    }
  }

  void BeginPass(uint32_t delta) { pending_ += delta; }

 private:
  // The pass's waiting time goes to the first record it appends; a pass that
  // appends nothing hands it on, so the song's timing stays whole.
  void Append(MidiRecord r) {
    r.delta = pending_;
    pending_ = 0;
    song_.records.push_back(r);
  }

  SmfReader& in_;
  MidiSong& song_;
  uint32_t pending_ = 0;
};

}  // namespace

bool ParseSmf(const uint8_t* data, size_t size, MidiSong* out) {
  if (size < 14) return false;
  SmfReader reader(data, size);
  uint64_t headerLength = BigEndian(data + 4, 4);
  uint32_t trackCount = BigEndian(data + 10, 2);
  MidiSong song;
  song.division = static_cast<uint16_t>(BigEndian(data + 12, 2));

  std::vector<TrackCursor> tracks;
  // 64-bit sums keep 32-bit lengths from the file from wrapping before they are compared with the
  // size. A header longer than 6 bytes is stepped over.
  uint64_t chunk = 8 + headerLength;
  for (uint32_t i = 0; i < trackCount; ++i) {
    if (chunk + 8 > size) return false;
    uint64_t length = BigEndian(data + chunk + 4, 4);
    uint64_t end = chunk + 8 + length;
    if (end > size) return false;
    TrackCursor t;
    t.at = static_cast<size_t>(chunk + 8);
    t.end = static_cast<size_t>(end);
    if (!t.AtEnd() && !reader.Number(t, &t.wait)) return false;
    tracks.push_back(t);
    chunk = end;
  }

  Merger merger(reader, song);
  // With waits of 10 and 25, the pass advances by 10, the first track gives its event and the
  // second is left with 15. Tracks due together go in file order, one event each; a following
  // event with delta 0 comes in the next pass.
  for (;;) {
    uint32_t smallest = std::numeric_limits<uint32_t>::max();
    bool any = false;
    for (const TrackCursor& t : tracks) {
      if (t.AtEnd()) continue;
      any = true;
      smallest = std::min(smallest, t.wait);
    }
    if (!any) break;
    merger.BeginPass(smallest);
    for (size_t i = 0; i < tracks.size(); ++i) {
      TrackCursor& t = tracks[i];
      if (t.AtEnd()) continue;
      if (t.wait > smallest) {
        t.wait -= smallest;
        continue;
      }
      if (!merger.Event(t, i == 0)) return false;
      if (!t.AtEnd() && !reader.Number(t, &t.wait)) return false;
    }
  }
  *out = std::move(song);
  return true;
}

}  // namespace tv
