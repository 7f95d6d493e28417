/*
 * Plays small MIDI songs built in memory through CMIDIOutput and checks what reaches the sink and
 * when. Time is faked: Run moves a manual timer forward a millisecond at a time and calls the
 * player itself, while RecordingSink stamps each message with the same clock. A test therefore
 * loads a song, starts it, runs the clock and compares the recorded messages. Play begins 150 ms
 * after the call, which the run lengths below allow for.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "files/shift_jis.h"
#include "base/error_log.h"
#include "sound/midi_output.h"
#include "tests/music/midi_fakes.h"
#include "tests/music/smf_bytes.h"
#include "tests/support/current_folder.h"

namespace tv {
namespace {

using test::Bytes;
using test::RecordingSink;
using test::SentMessage;
using test::Smf;
using test::Track;

// The player owns the sink and the timer, and the fixture keeps plain pointers to both. timer_
// stays null until the player calls the factory. player_ is declared last so that it goes first,
// while the clock its sink reads still exists.
class MidiPlayer : public ::testing::Test {
 protected:
  MidiPlayer() {
    auto s = std::make_unique<RecordingSink>(&clock_);
    sink_ = s.get();
    player_ = std::make_unique<CMIDIOutput>(std::move(s), [this](MidiTick) {
      auto t = std::make_unique<ManualMidiTimer>();
      t->now = 1000;
      timer_ = t.get();
      return t;
    });
  }

  // Loop is on by default; most tests count what one pass sends.
  void Load(const Bytes& file, bool loop = false) {
    ASSERT_EQ(player_->OpenData(file.data(), file.size(), "song.mid"), 0);
    player_->SetLoopMode(loop);
  }

  // Runs the clock `ms` milliseconds, ticking while a timer runs.
  void Run(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) {
      // The clock is set before the tick so that messages sent in it carry the current time. Time
      // passes even when no timer runs, as during a pause.
      clock_ = ++timer_->now;
      if (timer_->Id() != 0) player_->OnTimer();
    }
  }

  // Channel messages with this status, in order.
  std::vector<SentMessage> Sent(uint8_t status) const {
    std::vector<SentMessage> out;
    for (const SentMessage& m : sink_->sent)
      if (m.Status() == status) out.push_back(m);
    return out;
  }
  std::vector<SentMessage> NotesOn() const { return Sent(0x90); }

  uint32_t clock_ = 0;
  RecordingSink* sink_ = nullptr;
  ManualMidiTimer* timer_ = nullptr;
  std::unique_ptr<CMIDIOutput> player_;
};

// Note-ons on channel 0 at the given ticks (note = 60 + index).
Bytes Notes(std::vector<uint32_t> ticks, Bytes before = {}) {
  Bytes events = before;
  uint32_t at = 0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    uint32_t delta = ticks[i] - at;
    at = ticks[i];
    // A delta of 128 or more takes two bytes, seven bits each, high part first: 480 becomes 0x83
    // 0x60. This holds up to 16383; a larger delta would lose its top bits.
    if (delta >= 128) events.push_back(static_cast<uint8_t>(0x80 | delta >> 7));
    events.insert(events.end(), {static_cast<uint8_t>(delta & 0x7F), 0x90, static_cast<uint8_t>(60 + i), 100});
  }
  return Smf(480, {Track(events)});
}

// With 480 ticks to the quarter note, the second note is one quarter, or 240 ms, after the first.
TEST_F(MidiPlayer, PlaysAfterTheStartDelayAtTheDefaultTempo) {
  Load(Notes({0, 480}));
  uint32_t started = timer_->now;
  ASSERT_EQ(player_->Play(), 0);
  Run(149);
  EXPECT_TRUE(NotesOn().empty());
  EXPECT_NE(player_->IsPlay(), 0u);
  Run(400);
  std::vector<SentMessage> on = NotesOn();
  ASSERT_EQ(on.size(), 2u);
  EXPECT_NEAR(on[0].at - started, 150, 1);
  // 240000 us a quarter note until the song says otherwise.
  EXPECT_NEAR(on[1].at - on[0].at, 240, 2);
}

TEST_F(MidiPlayer, ATempoEventSetsTheTempoFromItsBytes) {
  // The bytes 07 A1 20 are 500000 microseconds a quarter note, so 480 ticks now last 500 ms.
  Load(Notes({0, 480}, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
  player_->Play();
  Run(800);
  std::vector<SentMessage> on = NotesOn();
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(player_->Tempo(), 500000u);
  EXPECT_NEAR(on[1].at - on[0].at, 500, 2);
}

// The opening delta of 1000 ticks would be 500 ms but is not waited for. The second note keeps its
// distance of 480 ticks and falls due at about 150 + 240 = 390 ms, between the checks at 388 and
// 392.
TEST_F(MidiPlayer, TheFirstRecordPlaysOnTheFirstTickWhateverItsDelta) {
  Load(Notes({1000, 1480}));
  player_->Play();
  Run(151);
  ASSERT_EQ(NotesOn().size(), 1u);
  Run(237);
  EXPECT_EQ(NotesOn().size(), 1u);
  Run(4);
  EXPECT_EQ(NotesOn().size(), 2u);
}

TEST_F(MidiPlayer, PausesNestAndReplayResendsTheChannelsAndGoesOn) {
  // All on channel 3: program 5, then controls 0, 10, 91, 93 and 7. Each value differs from the
  // others so that a mixed-up order shows after the replay.
  Bytes setup = {0x00, 0xC3, 5, 0x00, 0xB3, 0, 2, 0x00, 0xB3, 10, 30, 0x00, 0xB3, 91, 40, 0x00, 0xB3, 93, 50, 0x00, 0xB3, 7, 90};
  Load(Notes({0, 480, 960}, setup));
  player_->Play();
  Run(300);
  ASSERT_EQ(NotesOn().size(), 1u);
  sink_->sent.clear();

  EXPECT_EQ(player_->Stop(), 0);
  EXPECT_EQ(player_->IsPlay(), 0u);
  EXPECT_EQ(sink_->sent.size(), 16u);  // control 7 = 0 on every channel, nothing else
  EXPECT_EQ(player_->Stop(), 0);
  EXPECT_EQ(player_->PauseCount(), 2);
  // Lowers the count from 2 to 1 and sends nothing that restarts the song, so the second that
  // follows must stay silent.
  EXPECT_EQ(player_->Replay(), 0);
  sink_->sent.clear();
  Run(1000);
  EXPECT_TRUE(sink_->sent.empty());
  EXPECT_EQ(player_->IsPlay(), 0u);

  EXPECT_EQ(player_->Replay(), 0);
  EXPECT_NE(player_->IsPlay(), 0u);
  // All sound off everywhere, then each channel's state, then on from where it stopped.
  std::vector<SentMessage>& s = sink_->sent;
  // 16 sound-off messages, then six for each channel, 112 in all. The volumes sent are 90 and 100,
  // not the 0 that Stop sent, so muting must not overwrite the remembered volume.
  ASSERT_EQ(s.size(), 16u + 16u * 6u);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(s[c].packed, 0xB0u | c | 120u << 8);
  const SentMessage* ch3 = &s[16 + 3 * 6];
  uint32_t want[] = {0xC3 | 5 << 8, 0xB3 | 0 << 8 | 2 << 16, 0xB3 | 10 << 8 | 30 << 16,
                     0xB3 | 91 << 8 | 40 << 16, 0xB3 | 93 << 8 | 50 << 16, 0xB3 | 7 << 8 | 90 << 16};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ch3[i].packed, want[i]) << i;
  EXPECT_EQ(s[16].packed, 0xC0u);                        // channel 0 keeps program 0
  EXPECT_EQ(s[16 + 5].packed, 0xB0u | 7u << 8 | 100u << 16);  // and volume 100
  // The song stopped about 150 ms in, leaving some 90 ms to the second note and 330 ms to the
  // third. Only the second fits into this run.
  Run(300);
  std::vector<SentMessage> on = NotesOn();
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].Data1(), 61);
  EXPECT_EQ(player_->Replay(), 1);  // not stopped
}

// The end of the song counts as one pause. Replay lifts it, but the position is still at the end,
// so the next ticks stop it again without a note. Play goes back to the start.
TEST_F(MidiPlayer, WithoutLoopTheEndStopsAndAReplayStopsAgainAtOnce) {
  Load(Notes({0, 10}));
  player_->Play();
  Run(400);
  EXPECT_EQ(NotesOn().size(), 2u);
  EXPECT_EQ(player_->IsPlay(), 0u);
  EXPECT_EQ(player_->PauseCount(), 1);
  EXPECT_EQ(player_->Replay(), 0);
  Run(5);
  EXPECT_EQ(player_->IsPlay(), 0u);
  EXPECT_EQ(NotesOn().size(), 2u);
  EXPECT_EQ(player_->Play(), 0);  // from the start again
  Run(200);
  EXPECT_EQ(NotesOn().size(), 4u);
}

TEST_F(MidiPlayer, WithLoopTheSongStartsOverKeepingTheChannels) {
  Load(Notes({0, 10}, {0x00, 0xC0, 7}), true);
  player_->Play();
  Run(600);
  // Four note-ons mean at least two passes of the two-note song.
  EXPECT_GE(NotesOn().size(), 4u);
  EXPECT_NE(player_->IsPlay(), 0u);
  EXPECT_EQ(player_->Channel(0).program, 7);
}

TEST_F(MidiPlayer, ALatePlayerDropsNoteOnsButEndsNotesAndStepsAtMostTenTicks) {
  // Division 1000 at 240000 us: about 4 ticks a millisecond.
  Bytes events = {0x00, 0x90, 60, 100,  // tick 0
                  0x05, 0x90, 61, 100,  // 5: dropped when late
                  0x01, 0x90, 60, 0,    // 6: ends note 60
                  0x01, 0x80, 61, 0,    // 7
                  0x05, 0x90, 62, 100}; // 12: beyond this step
  Load(Smf(1000, {Track(events)}));
  player_->Play();
  Run(150);
  ASSERT_EQ(NotesOn().size(), 1u);
  // The timer stalls for 100 ms, then one step runs.
  timer_->now += 100;
  clock_ = timer_->now;
  player_->OnTimer();
  std::vector<SentMessage> on = NotesOn();
  // The second entry is the note-on with velocity 0, which ends note 60 and so must not be dropped
  // like note 61.
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[1].Data1(), 60);
  EXPECT_EQ(on[1].Data2(), 0);
  ASSERT_EQ(Sent(0x80).size(), 1u);
  // The tick of the last record handled, not the ten the step could reach.
  EXPECT_EQ(player_->SongTick(), 7u);
  EXPECT_FALSE(player_->Channel(0).sounding.test(60));
}

TEST_F(MidiPlayer, ExclusiveMessagesGoToTheSinkWhole) {
  // The file holds F0, the length 5 and five bytes. The sink gets F0 and those bytes without the
  // length, and ExclusiveBody then takes off F0 and the closing F7.
  Load(Smf(480, {Track({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})}));
  player_->Play();
  Run(200);
  ASSERT_EQ(sink_->exclusive.size(), 1u);
  EXPECT_EQ(sink_->exclusive[0], (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
  const uint8_t* body = nullptr;
  size_t n = 0;
  ExclusiveBody(sink_->exclusive[0].data(), sink_->exclusive[0].size(), &body, &n);
  EXPECT_EQ(Bytes(body, body + n), (Bytes{0x7E, 0x7F, 0x09, 0x01}));
}

TEST_F(MidiPlayer, LoadResultsAndABrokenFileLeavesNothingLoaded) {
  test::CurrentFolder folder;
  Bytes good = Notes({0});
  std::ofstream(folder.Path("good.mid"), std::ios::binary).write(reinterpret_cast<const char*>(good.data()), good.size());
  std::ofstream(folder.Path("empty.mid"), std::ios::binary).flush();
  Bytes broken = good;
  // Three bytes short, so the song data ends too early.
  broken.resize(broken.size() - 3);
  std::ofstream(folder.Path("broken.mid"), std::ios::binary).write(reinterpret_cast<const char*>(broken.data()), broken.size());

  EXPECT_EQ(player_->Release(), 1);
  EXPECT_EQ(player_->Play(), 1);
  EXPECT_EQ(player_->Open("missing.mid"), 1);
  EXPECT_EQ(LastError(), Sjis("CMIDIOutput::Openで読み込むファイルが無い") + "missing.mid");
  EXPECT_EQ(player_->Open("empty.mid"), 2);
  EXPECT_EQ(player_->Open("good.mid"), 0);
  EXPECT_EQ(sink_->opens, 1);
  EXPECT_EQ(player_->Open("broken.mid"), 1);
  EXPECT_EQ(LastError(), Sjis("CMIDIOutput::OpenでMIDIファイルの形式が不正") + "broken.mid");
  // The failed load has also dropped the good song loaded before it, so there is nothing to play.
  EXPECT_EQ(player_->Play(), 1);
  EXPECT_EQ(player_->Open("good.mid"), 0);
  EXPECT_EQ(player_->Play(), 0);
  Run(200);
  EXPECT_EQ(player_->Release(), 0);
  EXPECT_EQ(player_->IsPlay(), 0u);
  // Just one close in the whole test: neither the first Release, with nothing loaded, nor the
  // broken load may close the sink.
  EXPECT_EQ(sink_->closes, 1);
  EXPECT_EQ(player_->Play(), 1);
}

}  // namespace
}  // namespace tv
