// Games that play waves through SDL's disk audio driver: the mixed output
// is read back from the file the driver wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/sound/wave_builder.h"
#include "tests/support/game_folder.h"

namespace tv::test {
namespace {

// Plays waves from scripts and checks both what the scripts were told and what was mixed.
// RunWithDiskAudio wraps a test's script body, runs the player and returns the left channel with
// the saved flags. Bursts then cuts the channel into stretches of sound whose count, length and
// samples are compared. The bodies put Wait between calls, one halt per pass, so that sounds have
// time to play and stay apart; a pause that is too short would merge two bursts.
constexpr char kWait[] = "void Wait(int n)\n{\n\tint i;\n\ti = 0;\n\twhile (i < n) {\n\t\ti = i + 1;\n\t\thalt;\n\t}\n}\n";

struct Sounded {
  std::vector<float> left;  // the left channel (every test sound is centred or mono)
  // Empty when the game left no flags.dat, so tests assert the size before they index it.
  std::vector<int32_t> flags;
  std::string output;
};

Sounded RunWithDiskAudio(GameFolder& game, const std::string& body, const char* driver = "disk") {
  // The flags are saved right after the body, then six more halts keep the game running before
  // main ends.
  game.WriteScript("script/gamestart.c", std::string(kWait) + "void main()\n{\n" + body +
                                             "\tSaveGameFlag(\"flags.dat\");\n\tWait(6);\n}\n");
  RunOptions options;
  const std::string raw = (game.Path() / "out.raw").string();
  options.environment = {{"SDL_AUDIODRIVER", driver}, {"SDL_DISKAUDIOFILE", raw}};
  PlayerRun run = RunPlayer(game, options);
  Sounded s;
  s.output = run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A frame is 8 bytes, two 4-byte floats, and only the first float is kept. An incomplete frame
  // at the end is dropped.
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    float v;
    std::memcpy(&v, &bytes[i], 4);
    s.left.push_back(v);
  }
  if (game.Exists("flags.dat")) s.flags = game.ReadFlags("flags.dat");
  return s;
}

// Runs of sound, as [first, end) frames, parted by at least `gap` silent frames.
std::vector<std::pair<size_t, size_t>> Bursts(const std::vector<float>& s, size_t gap = 400) {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 0.0f) continue;
    // The end is one past the last sounding frame. If that was frame 99, the end is 100: with a
    // gap of 400, sound at frame 499 extends the burst and sound at frame 500 starts a new one.
    // The zero crossings inside a tone therefore do not split it.
    if (out.empty() || i - out.back().second >= gap)
      out.push_back({i, i + 1});
    else
      out.back().second = i + 1;
  }
  return out;
}

void WriteWave(GameFolder& game, const char* name, const std::vector<int16_t>& samples) {
  Bytes b = PcmWave(48000, 1, samples);
  game.Write(name, std::string(b.begin(), b.end()));
}

// Dividing by 32768 turns 16384 into 0.5 and -32768 into -1. A float holds each of these quotients
// exactly, so tests can compare samples with == and need no tolerance.
std::vector<float> Floats(const std::vector<int16_t>& s) {
  std::vector<float> f;
  for (int16_t v : s) f.push_back(v / 32768.0f);
  return f;
}

TEST(SoundGame, PcmAtTheDeviceRateComesOutExactlyAndDuplicatesSum) {
  GameFolder game("sound-exact");
  const auto tone = Sine(48000, 1, 4800, 1000);
  const std::string wave = [&] { Bytes b = PcmWave(48000, 1, tone); return std::string(b.begin(), b.end()); }();
  game.Write("tone.wav", wave);
  game.Write("quiet.wav", wave.substr(0, wave.size() - 2));  // another file: not shared
  Sounded s = RunWithDiskAudio(game,
                               "\tgameflag[0] = LoadWave(\"tone.wav\", 0);\n"
                               "\tgameflag[1] = LoadWave(\"tone.wav\", 1);\n"
                               "\tgameflag[2] = LoadWave(\"quiet.wav\", 2);\n"
                               "\tgameflag[3] = SetVolumeWave(2, -10000);\n"
                               "\tgameflag[4] = SetVolumeWave(2, 1);\n"
                               "\tgameflag[5] = PlayWave(2);\n"
                               "\tgameflag[6] = PlayWave(7);\n"
                               "\tWait(12);\n"
                               "\tPlayWave(0);\n"
                               "\tWait(12);\n"
                               "\tPlayWave(0);\n\tPlayWave(1);\n"
                               "\tgameflag[7] = IsPlayWave(1);\n"
                               "\tWait(12);\n"
                               "\tgameflag[8] = IsPlayWave(1);\n"
                               "\tgameflag[9] = GetFrequencyWave(0);\n"
                               "\tgameflag[10] = SetFrequencyWave(0, 99);\n");
  ASSERT_GE(s.flags.size(), 11u) << s.output;
  // In flag order: three loads and the volume -10000 succeed, while the volume 1 gives an error
  // code that needs the cast because it exceeds int32_t. Playing the silent wave gives 0 and
  // playing number 7, never loaded, gives 1. Wave 1 plays at first and has ended twelve halts
  // later. The last two are the wave's own rate and the answer to a frequency of 99.
  const std::vector<int32_t> want = {0, 0, 0, 0, static_cast<int32_t>(0x80070057), 0, 1, 1, 0, 48000, 2};
  EXPECT_EQ(std::vector<int32_t>(s.flags.begin(), s.flags.begin() + 11), want);
  auto bursts = Bursts(s.left);
  ASSERT_EQ(bursts.size(), 2u) << "the silent sound must not sound";
  const std::vector<float> once = Floats(tone);
  // The first burst is the tone alone.
  const size_t first = bursts[0].first - 1;  // the tone starts with a 0 sample
  // A burst ends after its last nonzero sample, so the lengths agree only if the tone arrives
  // complete, with neither a cut nor a repeat.
  ASSERT_EQ(bursts[0].second - first, once.size());
  for (size_t i = 0; i < once.size(); ++i) ASSERT_EQ(s.left[first + i], once[i]) << i;
  // The second is both duplicates summed. They start together unless the
  // device period ended between the two PlayWave calls; then one is a whole
  // number of periods later.
  const size_t second = bursts[1].first - 1;
  // Compares the output with the tone plus a copy that starts d frames later, each counting as 0
  // outside its own length. With 4800 samples and d = 512, 5312 frames are compared: the first 512
  // hold one copy alone, the last 512 the other.
  auto sumWithDelay = [&](size_t d) {
    for (size_t i = 0; i < once.size() + d; ++i) {
      const float a = i < once.size() ? once[i] : 0.0f, b = i >= d && i - d < once.size() ? once[i - d] : 0.0f;
      if (s.left[second + i] != a + b) return false;
    }
    return true;
  };
  // Finds the smallest delay that fits. When none does, the loop stops at 2049 and the next check
  // fails.
  size_t delay = 0;
  while (delay <= 2048 && !sumWithDelay(delay)) ++delay;
  EXPECT_LE(delay, 2048u) << "no exact sum of the two";
  EXPECT_EQ(delay % 512, 0u);
}

TEST(SoundGame, StopPauseAndReplayStartAndEndWhereTheyMust) {
  GameFolder game("sound-pause");
  // Every sample names its own frame: 1, 2, 3, ...
  std::vector<int16_t> ramp(48000);
  // The values run from 1 to 32000 and begin again at 1, so they fit 16 bits and are never 0,
  // which would look like silence. A run checked for steps of one must end before the ramp starts
  // over.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i % 32000 + 1);
  WriteWave(game, "ramp.wav", ramp);
  // Two pauses need two replays: after the first replay the wave must still be silent. That leaves
  // three stretches of sound: the first play, the second replay and PlayWave2.
  Sounded s = RunWithDiskAudio(game,
                               "\tLoadWave(\"ramp.wav\", 0);\n"
                               "\tPlayWave(0);\n\tWait(6);\n"
                               "\tPauseWave(0);\n\tPauseWave(0);\n\tWait(6);\n"
                               "\tReplayWave(0);\n\tgameflag[0] = IsPlayWave(0);\n\tWait(6);\n"
                               "\tReplayWave(0);\n\tgameflag[1] = IsPlayWave(0);\n\tWait(6);\n"
                               "\tStopWave(0);\n\tgameflag[2] = GetPosWave(0);\n\tWait(6);\n"
                               "\tPlayWave2(0, 200);\n\tWait(6);\n\tStopWave(0);\n");
  ASSERT_GE(s.flags.size(), 3u) << s.output;
  EXPECT_EQ(s.flags[0], 0);  // still paused once
  EXPECT_EQ(s.flags[1], 1);
  EXPECT_EQ(s.flags[2], 0);  // stop rewinds
  // The ramp has no zero samples, so a smaller gap than the default is enough to part the runs.
  auto bursts = Bursts(s.left, 100);
  ASSERT_EQ(bursts.size(), 3u);
  // Undoes the division by 32768, giving back the ramp value and so the place in the wave.
  auto frameAt = [&](size_t i) { return std::lround(s.left[i] * 32768); };
  // The first run starts at frame 1 and the replay goes on from where the pause left it.
  EXPECT_EQ(frameAt(bursts[0].first), 1);
  // Ends are exclusive, hence the - 1: if the first run stops at value 4000, the next must start
  // at 4001.
  EXPECT_EQ(frameAt(bursts[1].first), frameAt(bursts[0].second - 1) + 1);
  for (int k = 0; k < 2; ++k)
    for (size_t i = bursts[k].first + 1; i < bursts[k].second; ++i) ASSERT_EQ(frameAt(i), frameAt(i - 1) + 1) << i;
  // PlayWave2 starts at byte 200, frame 100.
  EXPECT_EQ(frameAt(bursts[2].first), 101);
}

TEST(SoundGame, ALoopKeepsSoundingAndADoubledFrequencyHalvesTheDuration) {
  GameFolder game("sound-loop");
  WriteWave(game, "tone.wav", Sine(48000, 1, 4800, 1000));
  WriteWave(game, "loop.wav", Sine(48000, 1, 480, 1000));
  Sounded s = RunWithDiskAudio(game,
                               "\tLoadWave(\"tone.wav\", 0);\n\tLoadWave(\"loop.wav\", 1);\n"
                               "\tPlayWave(0);\n\tWait(12);\n"
                               "\tSetFrequencyWave(0, 96000);\n\tPlayWave(0);\n\tWait(12);\n"
                               "\tSetLoopModeWave(1, 1);\n\tPlayWave(1);\n\tWait(30);\n"
                               "\tgameflag[0] = IsPlayWave(1);\n\tStopWave(1);\n");
  ASSERT_GE(s.flags.size(), 1u) << s.output;
  EXPECT_EQ(s.flags[0], 1);
  auto bursts = Bursts(s.left);
  // The repeated wave counts as one burst only if no silence of 400 frames or more falls between
  // its rounds.
  ASSERT_EQ(bursts.size(), 3u);
  const double normal = static_cast<double>(bursts[0].second - bursts[0].first);
  const double doubled = static_cast<double>(bursts[1].second - bursts[1].first);
  // At 96000 the 4800 frames should last about 2400; the tolerance allows about 48 frames of
  // difference.
  EXPECT_NEAR(doubled / normal, 0.5, 0.01);
  // 480 * 40 is 19200 frames, 0.4 seconds at 48000 per second.
  EXPECT_GT(bursts[2].second - bursts[2].first, 480u * 40);  // many times its own length
}

// A driver name SDL does not know must not stop the game: loading still succeeds, PlayWave gives 1
// as it does for a wave never loaded, and nothing counts as playing. The helper also expects exit
// code 0.
TEST(SoundGame, WithoutAWorkingDriverSoundIsSilent) {
  GameFolder game("sound-none");
  WriteWave(game, "tone.wav", Sine(48000, 1, 480, 1000));
  Sounded s = RunWithDiskAudio(game,
                               "\tgameflag[0] = LoadWave(\"tone.wav\", 0);\n"
                               "\tgameflag[1] = PlayWave(0);\n\tgameflag[2] = IsPlayWave(0);\n",
                               "no-such-driver");
  ASSERT_GE(s.flags.size(), 3u) << s.output;
  EXPECT_EQ(s.flags[0], 0);
  EXPECT_EQ(s.flags[1], 1);
  EXPECT_EQ(s.flags[2], 0);
}

}  // namespace
}  // namespace tv::test
