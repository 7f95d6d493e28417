// The player on its real tick thread, with the main thread stopping,
// resuming and restarting it while it plays. Run under ThreadSanitizer
// (scripts/tsan-music.sh) these show the hand-off has no data race.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sound/midi_output.h"
#include "tests/music/midi_fakes.h"
#include "tests/music/smf_bytes.h"

namespace tv {
namespace {

using test::Bytes;
using test::RecordingSink;

// Sixteen channels of notes every few ticks, with tempo changes, at a
// tempo fast enough to reach the loop point often.
Bytes DenseSong() {
  Bytes events = {0x00, 0xFF, 0x51, 0x03, 0x00, 0x40, 0x00};
  for (int i = 0; i < 200; ++i) {
    uint8_t c = static_cast<uint8_t>(i % 16);
    events.insert(events.end(), {0x01, static_cast<uint8_t>(0x90 | c), static_cast<uint8_t>(40 + i % 40), 100});
    events.insert(events.end(), {0x00, static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(40 + i % 40), 0});
    if (i % 50 == 0) events.insert(events.end(), {0x00, 0xFF, 0x51, 0x03, 0x00, static_cast<uint8_t>(0x20 + i / 50), 0x00});
  }
  return test::Smf(96, {test::Track(events)});
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(MidiThread, StopSilencesAndReplayResumesOnTheTickThread) {
  auto owned = std::make_unique<RecordingSink>();
  RecordingSink* sink = owned.get();
  CMIDIOutput player(std::move(owned));
  Bytes song = DenseSong();
  ASSERT_EQ(player.OpenData(song.data(), song.size(), "dense.mid"), 0);
  ASSERT_EQ(player.Play(), 0);
  Sleep(250);
  EXPECT_GT(sink->Count(), 16u);
  for (int round = 0; round < 20; ++round) {
    player.Stop();
    size_t atStop = sink->Count();
    Sleep(3);
    EXPECT_EQ(sink->Count(), atStop) << "a message after the stop, round " << round;
    player.SetLoopMode(round % 2 == 0);
    if (round % 5 == 4) {
      player.Play();
    } else {
      player.Replay();
    }
    Sleep(round % 3 + 1);
  }
  player.Stop();
  EXPECT_EQ(player.IsPlay(), 0u);
}

TEST(MidiThread, AShortSongEndsByItselfWithoutLoop) {
  auto owned = std::make_unique<RecordingSink>();
  CMIDIOutput player(std::move(owned));
  Bytes song = test::Smf(480, {test::Track({0x00, 0x90, 60, 100, 0x01, 0x80, 60, 0})});
  ASSERT_EQ(player.OpenData(song.data(), song.size(), "short.mid"), 0);
  player.SetLoopMode(false);
  player.Play();
  for (int i = 0; i < 200 && player.IsPlay() != 0; ++i) Sleep(5);
  EXPECT_EQ(player.IsPlay(), 0u);
  EXPECT_EQ(player.PauseCount(), 1);
  EXPECT_EQ(player.Release(), 0);
}

}  // namespace
}  // namespace tv
