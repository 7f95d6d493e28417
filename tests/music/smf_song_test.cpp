/*
 * Feeds ParseSmf small files built in memory and compares the flat list of records it produces.
 * The expected lists show tracks merged by time, with each delta counted from the record before
 * it, whichever track that came from. An end-of-track event becomes an all-zero record, while
 * tempo and exclusive messages take two records. The last test checks that a malformed file is
 * refused and the caller's song name survives.
 */
#include "sound/smf_song.h"

#include <gtest/gtest.h>

#include "tests/music/smf_bytes.h"

namespace tv {
namespace {

using test::Bytes;
using test::Smf;
using test::Track;

// Uses EXPECT because ASSERT cannot return from a function with a result; after a failed parse the
// caller still gets the song and goes on to its own checks.
MidiSong Parse(const Bytes& file) {
  MidiSong song;
  EXPECT_TRUE(ParseSmf(file.data(), file.size(), &song));
  return song;
}

struct Rec {
  uint32_t delta;
  uint8_t status, data1, data2;
  bool operator==(const MidiRecord& r) const { return delta == r.delta && status == r.status && data1 == r.data1 && data2 == r.data2; }
};

void ExpectRecords(const MidiSong& song, std::vector<Rec> want) {
  // Stops before the loop can index past the shorter list. It leaves this helper only, so the
  // calling test carries on.
  ASSERT_EQ(song.records.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const MidiRecord& r = song.records[i];
    // The casts make the bytes print as numbers instead of characters.
    EXPECT_TRUE(want[i] == r) << "record " << i << ": " << r.delta << " " << int(r.status) << " " << int(r.data1) << " " << int(r.data2);
  }
}

TEST(SmfParse, TracksAtTheSameTickMergeInTrackOrderWithLaterDeltasZero) {
  MidiSong song = Parse(Smf(480, {Track({0x10, 0x90, 60, 100, 0x20, 0x80, 60, 0}), Track({0x10, 0x91, 64, 90, 0x08, 0x81, 64, 0})}));
  EXPECT_EQ(song.division, 480);
  // The first track's events fall at ticks 16 and 48, the second's at 16 and 24. Merged, the waits
  // are 16, 0, 8, 0 for the second track's end, and 48 - 24 = 24.
  ExpectRecords(song, {{16, 0x90, 60, 100},
                       {0, 0x91, 64, 90},
                       {8, 0x81, 64, 0},
                       {0, 0, 0, 0},  // the second track's end
                       {24, 0x80, 60, 0},
                       {0, 0, 0, 0}});
}

TEST(SmfParse, TempoBecomesARecordPairAndZeroTempoAppendsNothing) {
  MidiSong song = Parse(Smf(96, {Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000
                                        0x05, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,  // tempo 0
                                        0x07, 0x90, 60, 1})}));
  ASSERT_GE(song.records.size(), 3u);
  EXPECT_EQ(song.records[0].status, 0xFF);
  EXPECT_EQ(song.records[1].status, 0);
  EXPECT_EQ(song.records[1].delta, 0u);
  // The pair holds the tempo low byte first: 0x20 and 0xA1 in the first record, 0x07 in the
  // second, giving 0x07A120 = 500000.
  EXPECT_EQ(TempoOf(song.records[0], song.records[1]), 500000u);
  // The zero tempo's wait is not lost: the note comes 5 + 7 ticks later.
  ExpectRecords(song, {{0, 0xFF, 0x20, 0xA1}, {0, 0, 0x07, 0}, {12, 0x90, 60, 1}, {0, 0, 0, 0}});
}

TEST(SmfParse, RunningStatusOneByteMessagesSysexAndSystemBytes) {
  MidiSong song = Parse(Smf(480, {Track({0x00, 0xC2, 5,                          // program change: one data byte
                                         0x00, 0x92, 60, 100, 0x01, 62, 101,      // running status
                                         0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7,      // GM reset
                                         0x00, 0xFE,                              // skipped
                                         0x00, 0xF7, 0x02, 0x01, 0x02,            // escape: nothing
                                         0x02, 0xD2, 0x40})}));
  // The note sent under running status comes out with its full status, 0x92. The exclusive message
  // is the 0xF0 record and the zero one after it, with its bytes kept apart in song.exclusive.
  ExpectRecords(song, {{0, 0xC2, 5, 0}, {0, 0x92, 60, 100}, {1, 0x92, 62, 101}, {0, 0xF0, 0, 0}, {0, 0, 0, 0}, {2, 0xD2, 0x40, 0}, {0, 0, 0, 0}});
  ASSERT_EQ(song.exclusive.size(), 1u);
  // The leading 0xF0 is kept and the length byte 0x03 is dropped.
  EXPECT_EQ(song.exclusive[0], (Bytes{0xF0, 0x7E, 0x09, 0xF7}));
}

// "BC" replaces the earlier "A", and the second track's "Z" does not count.
TEST(SmfParse, SongNameIsTheLastTrackNameOfTheFirstTrack) {
  MidiSong song = Parse(Smf(480, {Track({0x00, 0xFF, 0x03, 0x01, 'A', 0x00, 0xFF, 0x03, 0x02, 'B', 'C'}),
                                  Track({0x00, 0xFF, 0x03, 0x01, 'Z'})}));
  EXPECT_EQ(song.name, "BC");
  // Names leave no messages behind; the track ends have status 0.
  for (const MidiRecord& r : song.records) EXPECT_EQ(r.status, 0);
}

TEST(SmfParse, HeaderIsTakenAsItStands) {
  // A longer header and chunk tags that say nothing.
  Bytes file = Smf(120, {Track({0x00, 0x90, 60, 100})}, 10);
  file[0] = 'X';
  // With a 10-byte header the track's tag starts at 4 + 4 + 10 = 18, so this spoils its second
  // letter.
  file[19] = '?';
  MidiSong song = Parse(file);
  EXPECT_EQ(song.division, 120);
  ExpectRecords(song, {{0, 0x90, 60, 100}, {0, 0, 0, 0}});
}

TEST(SmfParse, ATrackEndsAtTheByteBeforeItsEnd) {
  // No end-of-track event; a stray last byte is never read as an event.
  MidiSong song = Parse(Smf(480, {Bytes{0x00, 0x90, 60, 100, 0x00}, Bytes{0x00}, Bytes{}}));
  // No all-zero record here: that comes from an end-of-track event, not from running out of bytes.
  ExpectRecords(song, {{0, 0x90, 60, 100}});
}

TEST(SmfParse, MalformedFilesAreRefusedWhole) {
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes truncatedTrack = Smf(480, {Track({0x00, 0x90, 60, 100})});
  // The chunk still declares its full length, now two bytes more than remain.
  truncatedTrack.resize(truncatedTrack.size() - 2);
  Bytes countTooHigh = Smf(480, {Track({0x00, 0x90, 60, 100})});
  // Low byte of the track count, which sits at offsets 10 and 11.
  countTooHigh[11] = 2;
  Bytes headerPastEnd = Smf(480, {Track({0x00, 0x90, 60, 100})});
  // Raises the big-endian header length from 6 to 0x00010006, or 65542.
  headerPastEnd[5] = 0x01;
  const Case cases[] = {
      {"shorter than a header", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}},
      {"track chunk past the end", truncatedTrack},
      {"more tracks counted than present", countTooHigh},
      {"header length past the end", headerPastEnd},
      {"delta past the end", Smf(480, {Bytes{0x00, 0x90, 60, 100, 0x81, 0x80}})},
      {"channel data past the end", Smf(480, {Bytes{0x00, 0x90, 60}})},
      {"sysex length past the end", Smf(480, {Bytes{0x00, 0xF0, 0x10, 0x7E, 0x09}})},
      {"sysex length number unfinished", Smf(480, {Bytes{0x00, 0xF0, 0x81, 0x82}})},
      {"meta length past the end", Smf(480, {Bytes{0x00, 0xFF, 0x03, 0x05, 'a'}})},
      {"escape length past the end", Smf(480, {Bytes{0x00, 0xF7, 0x05, 0x01}})},
      {"system byte 0xF1", Smf(480, {Track({0x00, 0xF1, 0x00})})},
      {"system byte 0xF8", Smf(480, {Track({0x00, 0xF8})})},
      {"system byte 0xFD", Smf(480, {Track({0x00, 0xFD})})},
      {"data byte with no status to run", Smf(480, {Track({0x00, 0x40, 0x40})})},
  };
  for (const Case& c : cases) {
    MidiSong song;
    // Set beforehand so that a parser writing the name before refusing the file would be caught.
    song.name = "kept";
    EXPECT_FALSE(ParseSmf(c.file.data(), c.file.size(), &song)) << c.what;
    EXPECT_EQ(song.name, "kept") << c.what;
  }
}

}  // namespace
}  // namespace tv
