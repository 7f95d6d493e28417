/*
 * Checks CCDDA, which plays a folder of numbered track files, or a drive handed in by a factory,
 * as an audio disc. The CdDisc fixture writes constant-valued tracks, pulls sound by hand from an
 * offline output and reads back which track was heard from the sample value. End notices are
 * queued by the callback and reach CCDDA only through Deliver, so a test decides when a play is
 * seen to end. The later tests use FakeDrive for the open and door results, and a CCDDA without an
 * output to check that time alone ends a play.
 */
#include "sound/cd_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "files/shift_jis.h"
#include "base/error_log.h"
#include "sound/offline_audio_output.h"
#include "tests/music/audio_fakes.h"
#include "tests/support/current_folder.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using test::Nap;
using test::WriteTrackFile;

// Minutes sit in the lowest byte, seconds in the next and frames in the third, so Msf(0, 2, 0) is
// 0x200. It is built apart from PackMsf so that the tests do not check that function against
// itself.
constexpr uint32_t Msf(uint32_t m, uint32_t s, uint32_t f) { return m | s << 8 | f << 16; }

// A number of 0 means the name is refused, and the rank is then not looked at. Accepted names run
// from 1 to 99, may carry leading zeros and ignore case. Rank orders the extensions: wav, flac,
// ogg, opus, mp3.
TEST(CdTrackNames, OnlyTrackNumberDotKnownExtension) {
  struct Case {
    const char* name;
    int number, rank;
  };
  const Case cases[] = {
      {"track1.wav", 1, 0},    {"Track07.FLAC", 7, 1}, {"TRACK99.ogg", 99, 2}, {"track001.opus", 1, 3},
      {"track12.mp3", 12, 4},  {"track0.wav", 0, 0},   {"track100.wav", 0, 0}, {"track1a.wav", 0, 0},
      {"track1 .wav", 0, 0},   {"track.wav", 0, 0},    {"track1.wav.bak", 0, 0}, {"atrack1.wav", 0, 0},
      {"track1.aiff", 0, 0},   {"track00.wav", 0, 0},
  };
  for (const Case& c : cases) {
    int rank = -1;
    EXPECT_EQ(TrackFileNumber(c.name, &rank), c.number) << c.name;
    if (c.number != 0) {
      EXPECT_EQ(rank, c.rank) << c.name;
    }
  }
}

// There are 75 frames a second, so 75 * 61 + 74 = 4649 frames is 1:01:74, the last frame before
// the second changes. In the other direction 3:25:10 is 205 * 75 + 10 = 15385 frames.
TEST(CdTrackNames, PackedPositionsRoundTrip) {
  EXPECT_EQ(PackMsf(kFirstTrackStart), Msf(0, 2, 0));
  EXPECT_EQ(PackMsf(75 * 61 + 74), Msf(1, 1, 74));
  EXPECT_EQ(UnpackMsf(Msf(3, 25, 10)), (3u * 60 + 25) * 75 + 10);
}

// Each test starts with an empty folder and a disc not yet opened, so the tracks must be written
// before the first call that opens it.
class CdDisc : public ::testing::Test {
 protected:
  CdDisc() {
    output_.Open();
    // The callback only stores the message under the lock, so it may be called from another thread
    // than the test's. Nothing is passed on to OnMessage here.
    cd_ = std::make_unique<CCDDA>(
        [this](const WindowMessage& m) {
          std::lock_guard<std::mutex> lock(mutex_);
          posted_.push_back(m);
        },
        folder_.Path().string(), &output_, nullptr);
  }

  // The content is 16-bit WAV whatever extension the name has, since no format is passed on.
  // Seconds are rounded to whole samples at the given rate.
  void Track(const std::string& name, double seconds, float value, int rate = 44100) {
    ASSERT_TRUE(WriteTrackFile(folder_.Path(name).string(), rate, std::lround(seconds * rate), value));
  }
  // Ten tracks of 0.2 s; track n holds n / 20.
  void TenTracks() {
    for (int n = 1; n <= 10; ++n) Track("track" + std::to_string(n) + ".wav", 0.2, n / 20.0f);
  }

  // Pulls device periods until `frames` frames with sound were heard (or,
  // with `untilNotice`, until the end notice came); a play that ends or a
  // stream that stays silent for 3 s stops it early. Returns the distinct
  // values heard in order.
  std::vector<int> Pump(size_t frames, bool untilNotice) {
    // Tracks are told apart by sample value: n / 20 times 20 rounds back to n, so 0.25 is reported
    // as 5 and 0.5 as 10. Repeats in a row are merged, which leaves one entry per track in the
    // order heard.
    std::vector<int> values;
    size_t heard = 0;
    for (int idle = 0; idle < 3000;) {
      // A notice still queued ends the loop before anything is rendered. Call Deliver after a
      // finished play, or the next Hear returns an empty list.
      if (Posted() > 0 || (!untilNotice && heard >= frames)) break;
      std::vector<float> out = output_.Render(441);
      bool any = false;
      // Samples are interleaved stereo and both channels hold the same value, so looking at the
      // left one is enough. Without untilNotice the count stops at the wanted frame, even in the
      // middle of a period, and the rest of that period is thrown away.
      for (size_t i = 0; i < out.size() && (untilNotice || heard < frames); i += 2) {
        if (out[i] == 0.0f) continue;
        any = true;
        ++heard;
        int v = static_cast<int>(std::lround(out[i] * 20));
        if (values.empty() || values.back() != v) values.push_back(v);
      }
      if (!any) {
        // Only silent periods in a row count toward the limit. The nap gives other threads time to
        // supply sound before the next pull.
        ++idle;
        Nap(1);
      } else {
        idle = 0;
      }
    }
    return values;
  }
  std::vector<int> Hear(size_t frames) { return Pump(frames, false); }
  // Hears the rest of the play; true when its end notice came.
  bool HearToTheEnd() {
    Pump(0, true);
    return Posted() > 0;
  }
  size_t Posted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_.size();
  }
  void Deliver() {
    std::vector<WindowMessage> list;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The queue is emptied under the lock but handled after it is released. OnMessage can start
      // a new play, and a notice posted from inside it would otherwise block on the same
      // non-recursive mutex.
      list.swap(posted_);
    }
    for (const WindowMessage& m : list) cd_->OnMessage(m.window, m.message, m.wParam, m.lParam);
  }

  test::CurrentFolder folder_;
  OfflineAudioOutput output_{44100, 441};
  std::mutex mutex_;
  std::vector<WindowMessage> posted_;
  // Declared last so that it is destroyed first, while the output, the mutex and the queue its
  // callback uses still exist.
  std::unique_ptr<CCDDA> cd_;
};

TEST_F(CdDisc, TheTableFollowsTheTrackFiles) {
  Track("track1.wav", 1.0, 0.5f);
  // One CD frame is 588 samples at 44100 Hz, and 22051 / 588 is just over 37.5, which the table
  // must show as 38.
  Track("track3.wav", 22051.0 / 44100, 0.5f);  // 37.5 frames: rounded up
  Track("track3.mp3", 0.1, 0.5f);              // wav wins; this is no mp3 at all anyway
  Track("track0.wav", 1.0, 0.5f);
  Track("track100.wav", 1.0, 0.5f);
  Track("track4 copy.wav", 1.0, 0.5f);
  ASSERT_EQ(cd_->Open(), 0);
  EXPECT_EQ(cd_->GetSongMax(), 3);
  EXPECT_EQ(cd_->TrackStart(1), Msf(0, 2, 0));
  EXPECT_EQ(cd_->TrackLength(1), Msf(0, 1, 0));
  // Track 1 starts at frame 150 and lasts 75, so the next start is 225, or 0:03:00. The gap at
  // number 2 takes no room, which is why track 3 starts at the same place.
  EXPECT_EQ(cd_->TrackStart(2), Msf(0, 3, 0));  // a data track: no file
  EXPECT_EQ(cd_->TrackLength(2), 0u);
  EXPECT_EQ(cd_->TrackStart(3), Msf(0, 3, 0));
  EXPECT_EQ(cd_->TrackLength(3), Msf(0, 0, 38));
  // 75 + 0 + 38 = 113 frames, without the two seconds before track 1.
  EXPECT_EQ(cd_->TotalLength(), Msf(0, 1, 38));
  EXPECT_EQ(cd_->Play(2), 3);
  EXPECT_EQ(LastError(), Sjis("CCDDA::PlayでMCI_PLAYに失敗"));
  EXPECT_EQ(cd_->Play(3), 0);
}

TEST_F(CdDisc, TheCdFolderWinsWhenItHoldsTracks) {
  Track("track1.wav", 0.2, 0.5f);
  fs::create_directory(folder_.Path("Cd"));
  Track("Cd/TRACK01.FLAC", 0.4, 0.5f);
  Track("Cd/track2.ogg", 0.2, 0.5f);
  ASSERT_EQ(cd_->Open(), 0);
  EXPECT_EQ(cd_->GetSongMax(), 2);
  // 0.4 s is 30 frames. The track1.wav outside the Cd folder would give 15.
  EXPECT_EQ(cd_->TrackLength(1), Msf(0, 0, 30));
}

TEST_F(CdDisc, CompressedTracksDecodeAtTheirOwnRate) {
  // Written as libsndfile can; a format it cannot write here is left out.
  struct Kind {
    const char* name;
    int format, rate;
  };
  // The place in this list must match the track number in the name, because the loop below records
  // i + 1 as the track to play.
  const Kind kinds[] = {{"track1.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
                        {"track2.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
                        {"track3.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050}};
  std::vector<int> written;
  for (int i = 0; i < 3; ++i) {
    // Half a second at each file's own rate, so a length worked out with 44100 for all of them
    // would miss the expected 38 frames. A failed write may leave a file behind, and it is removed
    // so that Open does not list it.
    if (WriteTrackFile(folder_.Path(kinds[i].name).string(), kinds[i].rate, kinds[i].rate / 2, 0.3f, kinds[i].format))
      written.push_back(i + 1);
    else
      fs::remove(folder_.Path(kinds[i].name));
  }
  if (written.empty()) GTEST_SKIP() << "libsndfile writes none of the compressed formats here";
  ASSERT_EQ(cd_->Open(), 0);
  for (int t : written) {
    // Half a second, give or take the codec's padding.
    EXPECT_NEAR(UnpackMsf(cd_->TrackLength(t)), 38, 4) << kinds[t - 1].name;
    ASSERT_EQ(cd_->Play(t), 0) << kinds[t - 1].name;
    // Only the presence of sound is checked, since lossy coding does not keep the sample value
    // exact.
    EXPECT_FALSE(Hear(4410).empty()) << kinds[t - 1].name;
    EXPECT_TRUE(HearToTheEnd()) << kinds[t - 1].name;
    Deliver();
  }
}

// Both ends of a track range are included: tracks 3 to 5 give three times 8820 samples. PlayPos
// takes packed positions instead, and an empty range is accepted with result 0.
TEST_F(CdDisc, RangesOfTracksAndTheirLimits) {
  TenTracks();
  // PlayCD opens the disc by itself.
  EXPECT_EQ(cd_->PlayTracks(3, 5), 0);
  EXPECT_TRUE(cd_->IsOpen());
  EXPECT_EQ(cd_->GetCurrentPos(), cd_->TrackStart(3));
  EXPECT_EQ(Hear(3 * 8820), (std::vector<int>{3, 4, 5}));
  ASSERT_TRUE(HearToTheEnd());
  Deliver();
  EXPECT_EQ(cd_->IsPlay(), 0);

  EXPECT_EQ(cd_->PlayTracks(9, 10), 0);  // to the end of the disc
  EXPECT_EQ(Hear(2 * 8820), (std::vector<int>{9, 10}));
  EXPECT_EQ(cd_->Play(11), 2);
  EXPECT_EQ(LastError(), Sjis("CCDDA::Playで再生トラックが最大トラック数を超えています"));
  EXPECT_EQ(cd_->PlayPos(Msf(0, 3, 0), Msf(0, 3, 0)), 0);
  // Adding 5 << 16 raises only the frame byte. Track 7 starts at 150 + 6 * 15 = 240, or 0:03:15,
  // so the sum 0:03:20 needs no carry into the seconds. The 10 frames left before track 8 are 5880
  // samples, enough for the 4000 heard below.
  EXPECT_EQ(cd_->PlayPos(cd_->TrackStart(7) + (5 << 16), cd_->TrackStart(8)), 0);
  EXPECT_EQ(cd_->GetCurrentPos(), cd_->TrackStart(7) + (5 << 16));
  EXPECT_EQ(Hear(4000), (std::vector<int>{7}));
}

TEST_F(CdDisc, PausesNestAndTheRangeEndStays) {
  Track("track1.wav", 2.0, 0.25f);
  Track("track2.wav", 0.2, 0.5f);
  ASSERT_EQ(cd_->Play(1), 0);
  Hear(22050);
  EXPECT_EQ(cd_->Pause(), 0);
  uint32_t pausedAt = cd_->GetCurrentPos();
  // 22050 samples are 37.5 frames, so at least 37 whole frames must have passed.
  EXPECT_GE(UnpackMsf(pausedAt), UnpackMsf(cd_->TrackStart(1)) + 37);
  EXPECT_EQ(cd_->IsPlay(), 0);
  EXPECT_EQ(cd_->Pause(), 2);  // not playing: only the count rises
  // Two pauses need two replays. The first one also returns 0 but only lowers the count, so the
  // play is still stopped after it.
  EXPECT_EQ(cd_->Replay(), 0);
  EXPECT_EQ(cd_->IsPlay(), 0);
  EXPECT_EQ(cd_->Replay(), 0);
  EXPECT_EQ(cd_->IsPlay(), 1);
  EXPECT_EQ(cd_->GetCurrentPos(), pausedAt);
  // The rest of track 1 only: track 2 is never heard.
  ASSERT_TRUE(HearToTheEnd());
  Deliver();
  EXPECT_EQ(cd_->IsPlay(), 0);
}

// The pause moves the point where playing resumes, but the loop must go back to the start of the
// range. The restart happens in Deliver, not when the sound runs out.
TEST_F(CdDisc, ALoopRestartsAtTheRangeStartAlsoAfterAPause) {
  Track("track1.wav", 0.3, 0.25f);
  Track("track2.wav", 0.2, 0.5f);
  cd_->SetLoopMode(true);
  ASSERT_EQ(cd_->Play(1), 0);
  Hear(4410);
  cd_->Pause();
  cd_->Replay();
  ASSERT_TRUE(HearToTheEnd());
  Deliver();
  EXPECT_EQ(cd_->IsPlay(), 1);
  EXPECT_EQ(cd_->GetCurrentPos(), cd_->TrackStart(1));
  // 10000 samples fit in one pass of 13230, so no second end notice cuts this short. A 10 in the
  // list would mean that track 2 was heard.
  EXPECT_EQ(Hear(10000), (std::vector<int>{5}));
}

TEST_F(CdDisc, EjectEndsThePlayWithoutANotice) {
  Track("track1.wav", 0.2, 0.25f);
  cd_->SetLoopMode(true);
  ASSERT_EQ(cd_->Play(1), 0);
  EXPECT_EQ(cd_->Eject(0), 0);
  EXPECT_EQ(cd_->IsPlay(), 1);
  EXPECT_EQ(cd_->Eject(1), 0);
  EXPECT_EQ(cd_->IsPlay(), 0);
  // 40 periods of 441 samples are 0.4 s, twice the length of the track, so a play left running
  // would have posted its notice by now.
  for (int i = 0; i < 40; ++i) {
    output_.Render(441);
    Nap(1);
  }
  EXPECT_EQ(Posted(), 0u);
  EXPECT_EQ(cd_->Stop(), 2);
  EXPECT_EQ(cd_->Play(1), 0);
  EXPECT_FALSE(Hear(100).empty());
}

TEST_F(CdDisc, AStaleNoticeDoesNotStopALaterPlay) {
  Track("track1.wav", 0.1, 0.25f);
  Track("track2.wav", 1.0, 0.5f);
  ASSERT_EQ(cd_->Play(1), 0);
  ASSERT_TRUE(HearToTheEnd());
  // The notice of track 1 is still queued when track 2 starts. Nothing is rendered before Deliver,
  // so only that old notice could stop the new play.
  ASSERT_EQ(cd_->Play(2), 0);
  Deliver();
  EXPECT_EQ(cd_->IsPlay(), 1);
}

TEST_F(CdDisc, NoDiscFailsAsTheResultsSay) {
  EXPECT_EQ(cd_->Open(), 1);
  EXPECT_EQ(LastError(), Sjis("CCDDA::OpenでMCI_OPENに失敗"));
  // Play tries to open the disc and reports that failure with its own message, while PlayPos
  // expects an open disc. Each message is read right after its call, before the next failure
  // replaces it.
  EXPECT_EQ(cd_->Play(1), 1);
  EXPECT_EQ(LastError(), Sjis("CCDDA::Playで、Openに失敗。"));
  EXPECT_EQ(cd_->PlayPos(0, 100), 1);
  EXPECT_EQ(LastError(), Sjis("CCDDA::PlayDWが、Openされていないのに呼び出されました"));
  EXPECT_EQ(cd_->Stop(), 1);
  EXPECT_EQ(cd_->Pause(), 1);
  EXPECT_EQ(cd_->Replay(), 1);
  EXPECT_EQ(cd_->GetCurrentPos(), 0u);
  EXPECT_EQ(cd_->IsPlay(), 0);
}

// A drive whose table and door answer as told.
class FakeDrive final : public CdBackend {
 public:
  int openResult = 0;
  bool doorWorks = true;
  // Not owned and may be null. The list must outlive the drive that writes to it.
  std::vector<bool>* doors = nullptr;
  int Open(CdToc* toc) override {
    // Track 1 is data, from frame 150 for 750 frames, and track 2 is audio from 900. The table is
    // filled even when openResult is a failure, so the result code alone must keep the disc
    // closed.
    toc->tracks = {CdTrack{150, 750, false, {}, 0}, CdTrack{900, 300, true, {}, 0}};
    return openResult;
  }
  void Close() override {}
  std::unique_ptr<PcmSource> Range(uint32_t, uint32_t, int) override { return nullptr; }
  bool Door(bool open) override {
    if (doors != nullptr) doors->push_back(open);
    return doorWorks;
  }
  bool Virtual() const override { return false; }
};

TEST(CdDrive, OpenFailuresOfTheTableAndTheDoor) {
  struct Case {
    int code;
    const char* message;
  };
  // Codes 3 and 5 share one message, so only the returned code tells them apart.
  const Case cases[] = {{2, "CCDDA::OpenでMCI_STATUS(MCI_STATUS_NUMBER_OF_TRACKS)に失敗"},
                        {3, "CCDDA::OpenでMCI_STATUS(MCI_STATUS_LENGTH)に失敗"},
                        {4, "CCDDA::OpenでMCI_STATUS(MCI_STATUS_POSITION)に失敗"},
                        {5, "CCDDA::OpenでMCI_STATUS(MCI_STATUS_LENGTH)に失敗"}};
  test::CurrentFolder empty;
  for (const Case& c : cases) {
    CCDDA cd(nullptr, empty.Path().string(), nullptr, [&] {
      auto d = std::make_unique<FakeDrive>();
      d->openResult = c.code;
      return d;
    });
    EXPECT_EQ(cd.Open(), c.code);
    EXPECT_EQ(LastError(), Sjis(c.message));
    EXPECT_FALSE(cd.IsOpen());
  }
  std::vector<bool> doors;
  bool works = true;
  CCDDA cd(nullptr, empty.Path().string(), nullptr, [&] {
    auto d = std::make_unique<FakeDrive>();
    d->doors = &doors;
    // The flag is copied when a drive is made. Changing works later affects only drives made after
    // that.
    d->doorWorks = works;
    return d;
  });
  ASSERT_EQ(cd.Open(), 0);
  EXPECT_EQ(cd.GetSongMax(), 2);
  EXPECT_EQ(cd.TrackStart(2), Msf(0, 12, 0));
  EXPECT_EQ(cd.TrackLength(1), Msf(0, 10, 0));
  EXPECT_EQ(cd.Play(1), 3);  // a data track
  EXPECT_EQ(cd.Play(2), 0);  // no output: it runs by the clock
  EXPECT_EQ(cd.Eject(1), 0);
  EXPECT_EQ(cd.IsPlay(), 0);
  EXPECT_EQ(cd.Eject(0), 0);
  works = false;
  // Expects 1 from a drive made after works became false, so this call has to ask the factory for
  // a new one. The door is still tried, which adds the last false to the list.
  EXPECT_EQ(cd.Eject(0), 1);
  EXPECT_EQ(doors, (std::vector<bool>{true, false, false}));
}

TEST(CdClock, WithoutAnOutputAPlayRunsByTheClock) {
  test::CurrentFolder folder;
  ASSERT_TRUE(WriteTrackFile(folder.Path("track1.wav").string(), 44100, 4410, 0.5f));
  std::mutex m;
  int notices = 0;
  CCDDA cd(
      [&](const WindowMessage&) {
        std::lock_guard<std::mutex> lock(m);
        ++notices;
      },
      folder.Path().string(), nullptr, nullptr);
  ASSERT_EQ(cd.Play(1), 0);
  // The track lasts 0.1 s, and the loop allows at least a second before giving up.
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard<std::mutex> lock(m);
      if (notices > 0) break;
    }
    Nap(2);
  }
  // Declared after cd, so it is released before the destructor of cd runs.
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace tv
