// The player with MIDI and CD audio: results seen by scripts, the CD's end
// notice through the main window, and (where the program has an audio
// output) what SDL's disk audio driver wrote.
#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/music/audio_fakes.h"
#include "tests/music/smf_bytes.h"
#include "tests/support/game_folder.h"

namespace tv {
namespace {

using test::Bytes;
using test::GameFolder;
using test::PlayerRun;
using test::RunOptions;

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Organ chords on every beat of 120 beats a minute, for `beats` beats.
Bytes Chords(int beats) {
  Bytes events = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 19};
  for (int i = 0; i < beats; ++i) {
    for (uint8_t n : {60, 64, 67}) events.insert(events.end(), {0x00, 0x90, n, 100});
    events.insert(events.end(), {0x83, 0x60, 0x80, 60, 0, 0x00, 0x80, 64, 0, 0x00, 0x80, 67, 0});
  }
  return test::Smf(480, {test::Track(events)});
}

bool WriteSine(const std::string& path, double seconds) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  std::vector<float> d(static_cast<size_t>(seconds * 44100) * 2);
  for (size_t i = 0; i < d.size() / 2; ++i) d[2 * i] = d[2 * i + 1] = 0.5f * std::sin(i * 2 * M_PI * 440 / 44100);
  sf_writef_float(f, d.data(), static_cast<sf_count_t>(d.size() / 2));
  sf_close(f);
  return true;
}

const char* kWait =
    "void Wait(int frames)\n{\n\tint i;\n\ti = 0;\n\twhile (i < frames) {\n\t\ti = i + 1;\n\t\thalt;\n\t}\n}\n";

TEST(MusicGame, CdBuiltInsOnAVirtualDiscAndItsEndNotice) {
  GameFolder game("cd-game");
  std::filesystem::create_directories(game.Path() / "cd");
  ASSERT_TRUE(test::WriteTrackFile((game.Path() / "cd" / "track1.wav").string(), 44100, 13230, 0.25f));
  ASSERT_TRUE(test::WriteTrackFile((game.Path() / "cd" / "Track03.wav").string(), 44100, 8820, 0.25f));
  game.WriteScript("script/gamestart.c", std::string(kWait) +
                   "void main()\n{\n"
                   "\tint n;\n"
                   "\tSetFPS(60);\n"
                   "\tgameflag[0] = OpenCD();\n"
                   "\tgameflag[1] = GetSongMaxCD();\n"
                   "\tgameflag[2] = PlayCD(2);\n"
                   "\tgameflag[3] = PlayCD(3);\n"
                   "\tgameflag[4] = IsPlayCD();\n"
                   "\tgameflag[5] = GetCurrentPosCD();\n"
                   "\tn = 0;\n"
                   "\twhile (IsPlayCD()) {\n\t\tn = n + 1;\n\t\thalt;\n\t}\n"
                   "\tgameflag[6] = n;\n"
                   "\tSetLoopModeCD(1);\n"
                   "\tgameflag[7] = PlayCDFromTo(3, 3);\n"
                   "\tWait(40);\n"
                   "\tgameflag[8] = IsPlayCD();\n"
                   "\tgameflag[9] = EjectCD(1);\n"
                   "\tgameflag[10] = IsPlayCD();\n"
                   "\tgameflag[11] = PlayCD(4);\n"
                   "\tgameflag[12] = CloseCD();\n"
                   "\tSaveGameFlag(\"flags.dat\");\n}\n");
  PlayerRun run = RunPlayer(game);
  ASSERT_FALSE(run.timedOut) << run.output;
  std::vector<int32_t> f = game.ReadFlags("flags.dat");
  ASSERT_EQ(f.size(), 1024u) << run.output;
  EXPECT_EQ(f[0], 0);
  EXPECT_EQ(f[1], 3);
  EXPECT_EQ(f[2], 3);  // a data track
  EXPECT_EQ(f[3], 0);
  EXPECT_EQ(f[4], 1);
  EXPECT_EQ(f[5], 2 << 8 | 23 << 16);  // 00:02:23, after 0.3 s of track 1
  EXPECT_GT(f[6], 3);                  // 0.2 s: a few frames, then the notice stopped it
  EXPECT_LT(f[6], 300);
  EXPECT_EQ(f[7], 0);
  EXPECT_EQ(f[8], 1);  // looped past its end
  EXPECT_EQ(f[9], 0);
  EXPECT_EQ(f[10], 0);
  EXPECT_EQ(f[11], 2);
  EXPECT_EQ(f[12], 0);
}

TEST(MusicGame, MidiBuiltInsWithoutASynthesizer) {
  GameFolder game("midi-game");
  game.Write("song.mid", AsString(Chords(8)));
  Bytes broken = Chords(2);
  broken.resize(broken.size() - 5);
  game.Write("broken.mid", AsString(broken));
  game.WriteScript("script/gamestart.c", std::string(kWait) +
                   "void main()\n{\n"
                   "\tSetFPS(60);\n"
                   "\tgameflag[0] = PlayMIDI();\n"
                   "\tgameflag[1] = LoadMIDI(\"broken.mid\");\n"
                   "\tgameflag[2] = LoadMIDI(\"song.mid\");\n"
                   "\tgameflag[3] = PlayMIDI();\n"
                   "\tgameflag[4] = IsPlayMIDI() != 0;\n"
                   "\tWait(5);\n"
                   "\tgameflag[5] = PauseMIDI();\n"
                   "\tgameflag[6] = IsPlayMIDI();\n"
                   "\tgameflag[7] = ReplayMIDI();\n"
                   "\tgameflag[8] = IsPlayMIDI() != 0;\n"
                   "\tgameflag[9] = ReplayMIDI();\n"
                   "\tgameflag[10] = ReleaseMIDI();\n"
                   "\tgameflag[11] = ReleaseMIDI();\n"
                   "\tgameflag[12] = OpenCD();\n"
                   "\tgameflag[13] = PlayCD(1);\n"
                   "\tSaveGameFlag(\"flags.dat\");\n}\n");
  RunOptions options;
  options.environment["TAMVERO_SOUNDFONT"] = "/nonexistent.sf2";
  PlayerRun run = RunPlayer(game, options);
  ASSERT_FALSE(run.timedOut) << run.output;
  std::vector<int32_t> f = game.ReadFlags("flags.dat");
  ASSERT_EQ(f.size(), 1024u) << run.output;
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1], 1);
  EXPECT_EQ(f[2], 0);
  EXPECT_EQ(f[3], 0);
  EXPECT_EQ(f[4], 1);
  EXPECT_EQ(f[5], 0);
  EXPECT_EQ(f[6], 0);
  EXPECT_EQ(f[7], 0);
  EXPECT_EQ(f[8], 1);
  EXPECT_EQ(f[9], 1);
  EXPECT_EQ(f[10], 0);
  EXPECT_EQ(f[11], 1);
  // No track files and no drive here.
  EXPECT_EQ(f[12], 1);
  EXPECT_EQ(f[13], 1);
}

// Loud or quiet per 50 ms of what the disk driver wrote; the format is read
// as 32-bit float when every value is one a mixer makes, else 16-bit.
std::vector<bool> LoudWindows(const std::string& raw, int rate = 48000) {
  size_t floats = raw.size() / 4;
  const float* fv = reinterpret_cast<const float*>(raw.data());
  bool isFloat = floats > 0;
  for (size_t i = 0; i < floats && isFloat; ++i) isFloat = std::isfinite(fv[i]) && std::fabs(fv[i]) <= 4.0f;
  std::vector<double> samples;
  if (isFloat) {
    samples.assign(fv, fv + floats);
  } else {
    const int16_t* iv = reinterpret_cast<const int16_t*>(raw.data());
    for (size_t i = 0; i < raw.size() / 2; ++i) samples.push_back(iv[i] / 32768.0);
  }
  size_t window = static_cast<size_t>(rate / 20) * 2;
  std::vector<bool> loud;
  for (size_t at = 0; at + window <= samples.size(); at += window) {
    double peak = 0;
    for (size_t i = at; i < at + window; ++i) peak = std::max(peak, std::fabs(samples[i]));
    loud.push_back(peak > 0.003);
  }
  return loud;
}

// Sound, then at least `quiet` quiet windows, then sound again.
bool SoundPauseSound(const std::vector<bool>& loud, int quiet) {
  size_t i = 0;
  while (i < loud.size() && !loud[i]) ++i;
  if (i == loud.size()) return false;
  while (i < loud.size()) {
    while (i < loud.size() && loud[i]) ++i;
    size_t start = i;
    while (i < loud.size() && !loud[i]) ++i;
    if (i < loud.size() && static_cast<int>(i - start) >= quiet) return true;
  }
  return false;
}

// Runs `start`, then pause and replay half a second apart, then `stop`,
// with SDL's disk audio driver writing what was heard; expects sound, a
// silence, sound again, and silence at the end. The driver writes a little
// slower than real time, so the run ends with a long silence to be sure
// the file reaches it.
void ExpectHeardPausedHeard(const GameFolder& game, const std::string& start, const char* pause, const char* replay,
                            const char* stop) {
  game.WriteScript("script/gamestart.c", std::string(kWait) + "void main()\n{\n\tSetFPS(60);\n" + start +
                                             "\tWait(30);\n\t" + pause + "();\n\tWait(30);\n\t" + replay +
                                             "();\n\tWait(30);\n\t" + stop + "();\n\tWait(60);\n}\n");
  RunOptions options;
  options.timeout = std::chrono::milliseconds(20000);
  options.environment["SDL_AUDIODRIVER"] = "disk";
  options.environment["SDL_DISKAUDIOFILE"] = (game.Path() / "audio.raw").string();
  options.environment["SDL_DISKAUDIODELAY"] = "10";
  PlayerRun run = RunPlayer(game, options);
  ASSERT_FALSE(run.timedOut) << run.output;
  std::string raw = game.Read("audio.raw").value_or("");
  if (raw.empty()) GTEST_SKIP() << "this build of the player opens no audio output";
  std::vector<bool> loud = LoudWindows(raw);
  EXPECT_TRUE(SoundPauseSound(loud, 6)) << "windows: " << loud.size();
  EXPECT_FALSE(loud.back());
}

TEST(MusicGame, MidiIsHeardThenSilentWhilePausedThenHeardAgain) {
  GameFolder game("midi-disk");
  game.Write("song.mid", AsString(Chords(16)));
  ExpectHeardPausedHeard(game, "\tLoadMIDI(\"song.mid\");\n\tPlayMIDI();\n", "PauseMIDI", "ReplayMIDI", "StopMIDI");
}

TEST(MusicGame, CdTrackIsHeardThenSilentWhilePausedThenHeardAgain) {
  GameFolder game("cd-disk");
  ASSERT_TRUE(WriteSine((game.Path() / "track01.flac").string(), 4.0));
  ExpectHeardPausedHeard(game, "\tPlayCD(1);\n", "PauseCD", "ReplayCD", "StopCD");
}

}  // namespace
}  // namespace tv
