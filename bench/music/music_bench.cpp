// music_bench tick [seconds]  - error of each 1 ms tick against its ideal time
// music_bench synth [seconds] - CPU per second of music, 16-channel GM song
// music_bench cpu [seconds]   - CPU of the tick thread, playing and stopped
// Run `tick` beside a busy process to see it under load.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/fluid_synth_sink.h"
#include "sound/midi_output.h"
#include "sound/music_devices.h"

namespace {

using Bytes = std::vector<uint8_t>;

double MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Counts the CPU time of every thread in the process, so work done on a tick or audio thread shows
// up even while the calling thread sleeps.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Takes its own copy to sort, so the caller's order is kept. The index p * size is clamped to the
// last element: with 10 values, p 0.5 reads index 5, and p 1.0 gives 10, clamped to 9, the
// maximum. An empty set gives 0.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// Big-endian, as a MIDI file stores its chunk lengths.
void Put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
// MIDI's variable-length number: seven bits a byte, highest group first, with the top bit set on
// all but the last. 240 splits into 0x70 and 0x01 and is written as 0x81 0x70. The do loop makes 0
// come out as one byte, and five groups are enough for 32 bits.
void PutNumber(Bytes& b, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do groups[n++] = v & 0x7F, v >>= 7;
  while (v != 0);
  while (n-- > 0) b.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

// All 16 channels busy: a different program on each, four-note chords every
// eighth note at 120 beats a minute, drums on channel 10, for `bars` bars.
Bytes DenseSong(int bars) {
  Bytes track;
  auto event = [&](uint32_t delta, std::initializer_list<uint8_t> bytes) {
    PutNumber(track, delta);
    track.insert(track.end(), bytes);
  };
  // Tempo 0x07A120 is 500000 microseconds a quarter note, so an eighth lasts 250 ms and a bar of
  // eight steps 2 seconds.
  event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
  event(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});  // GM on
  for (uint8_t c = 0; c < 16; ++c) event(0, {static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(c * 8)});
  const uint32_t eighth = 240;  // division 480
  for (int step = 0; step < bars * 8; ++step) {
    for (uint8_t c = 0; c < 16; ++c) {
      for (int k = 0; k < 4; ++k) {
        // Melodic notes peak at 36 + 45 + 12 + 4 = 97, within MIDI's 127. The note-off loop below
        // must use the same formula, or notes would be left sounding.
        uint8_t note = c == 9 ? static_cast<uint8_t>(35 + (step + k) % 12) : static_cast<uint8_t>(36 + c * 3 + k * 4 + step % 5);
        event(0, {static_cast<uint8_t>(0x90 | c), note, 90});
      }
    }
    for (uint8_t c = 0; c < 16; ++c) {
      for (int k = 0; k < 4; ++k) {
        uint8_t note = c == 9 ? static_cast<uint8_t>(35 + (step + k) % 12) : static_cast<uint8_t>(36 + c * 3 + k * 4 + step % 5);
        // Only the first note-off carries the delta. The other 63 fall on the same tick, as do the
        // next step's note-ons, so all the chords last exactly one eighth.
        event(c == 0 && k == 0 ? eighth : 0, {static_cast<uint8_t>(0x80 | c), note, 0});
      }
    }
  }
  event(0, {0xFF, 0x2F, 0x00});
  // Format 0 with one track; 0x01E0 is the division of 480 that the eighth of 240 relies on.
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  Put32(file, static_cast<uint32_t>(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

int Tick(double seconds) {
  std::vector<double> at;
  // Room for 10% more than the expected 1000 ticks a second, so that the callback does not
  // normally stop to reallocate while it is being timed.
  at.reserve(static_cast<size_t>(seconds * 1100));
  std::atomic<bool> done{false};
  tv::MidiTickThread timer([&] {
    if (!done.load()) at.push_back(MonotonicMs());
  });
  double start = MonotonicMs();
  timer.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
  // Set before Kill, so that a callback which still arrives leaves the vector alone; the short
  // sleep after Kill gives one already under way time to finish before the results are read.
  done.store(true);
  timer.Kill();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<double> late, interval;
  for (size_t k = 0; k < at.size(); ++k) {
    // Tick k is due k + 1 ms after start, not 1 ms after the tick before it, so drift adds up here
    // while the intervals can still look even.
    late.push_back(at[k] - (start + 1.0 * (k + 1)));
    if (k > 0) interval.push_back(at[k] - at[k - 1]);
  }
  std::printf("ticks %zu in %.1f s\n", at.size(), seconds);
  std::printf("lateness against the ideal time: p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", Percentile(late, 0.5),
              Percentile(late, 0.99), Percentile(late, 1.0));
  std::printf("interval: p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", Percentile(interval, 0.5), Percentile(interval, 0.99),
              Percentile(interval, 1.0));
  return 0;
}

// Supplies only a sample rate. Attach ignores the stream, so nothing pulls audio and Synth renders
// each block itself.
class FixedOutput final : public tv::AudioOutput {
 public:
  int SampleRate() const override { return 48000; }
  void Attach(tv::AudioStream*) override {}
  void Detach(tv::AudioStream*) override {}
};

int Synth(double seconds) {
  std::string font = tv::FindSoundFont();
  if (font.empty()) {
    std::printf("no SoundFont\n");
    return 1;
  }
  FixedOutput output;
  auto owned = std::make_unique<tv::FluidSynthSink>(font, &output);
  // Ownership moves into the player below; this pointer is for rendering and is good only while
  // the player lives.
  tv::FluidSynthSink* synth = owned.get();
  double loadStart = MonotonicMs();
  if (!synth->Ready()) return 1;
  std::printf("SoundFont %s loaded in %.0f ms\n", font.c_str(), MonotonicMs() - loadStart);
  // A clock of its own: the music runs as fast as the synth renders.
  tv::ManualMidiTimer* timer = nullptr;
  // The factory drops the tick callback it is given and keeps a pointer to the timer, so time
  // moves only when the loops below advance it and call OnTimer.
  tv::CMIDIOutput player(std::move(owned), [&](tv::MidiTick) {
    auto t = std::make_unique<tv::ManualMidiTimer>();
    timer = t.get();
    return t;
  });
  // Bars last 2 seconds, so the song outlasts the measurement: 10 seconds asks for 7 bars, or 14
  // seconds.
  Bytes song = DenseSong(static_cast<int>(seconds / 2) + 2);
  player.OpenData(song.data(), song.size(), "dense.mid");
  player.Play();
  std::vector<float> block(48 * 2);
  int ms = static_cast<int>(seconds * 1000);
  for (int i = 0; i < 200; ++i) {  // the start delay
    ++timer->now;
    player.OnTimer();
  }
  double cpu0 = ProcessCpuMs(), wall0 = MonotonicMs();
  for (int i = 0; i < ms; ++i) {
    ++timer->now;
    if (timer->Id() != 0) player.OnTimer();
    // 48 stereo frames are 1 ms at 48 kHz, matching the one step of the clock.
    synth->RenderForTest(block.data(), 48);
  }
  double cpu = ProcessCpuMs() - cpu0, wall = MonotonicMs() - wall0;
  // A full core is 1000 ms of CPU per second, hence the division by 10: 50 ms per second is 5%.
  std::printf("%.0f s of 16-channel music at 48 kHz: %.0f ms CPU (%.1f ms per second of music, %.1f%% of one core), %.0f ms wall\n",
              seconds, cpu, cpu / seconds, cpu / seconds / 10, wall);
  return 0;
}

// Pulls its streams in real time, as a device would.
class PullingOutput final : public tv::AudioOutput {
 public:
  PullingOutput() : thread_([this] { Run(); }) {}
  ~PullingOutput() override {
    quit_.store(true);
    thread_.join();
  }
  int SampleRate() const override { return 48000; }
  void Attach(tv::AudioStream* s) override { stream_.store(s); }
  // Clears the pointer first, then waits twice the pulling period to give a MixInto that had
  // already taken the old pointer time to return.
  void Detach(tv::AudioStream*) override {
    stream_.store(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

 private:
  void Run() {
    std::vector<float> block(2 * 480);
    while (!quit_.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // The pointer is loaded once, so the stream tested is the stream used even if Detach clears
      // it in between. 480 frames are 10 ms at 48 kHz.
      if (tv::AudioStream* s = stream_.load()) s->MixInto(block.data(), 480);
    }
  }
  std::atomic<tv::AudioStream*> stream_{nullptr};
  std::atomic<bool> quit_{false};
  // Declared last because the thread starts in the constructor and reads stream_ and quit_ at
  // once.
  std::thread thread_;
};

int Cpu(double seconds) {
  tv::CMIDIOutput player(std::make_unique<tv::SilentMidiSink>());
  // At 2 seconds a bar this is over twice the measured time, so the song does not run out while it
  // is being measured.
  Bytes song = DenseSong(static_cast<int>(seconds) + 4);
  player.OpenData(song.data(), song.size(), "dense.mid");
  auto measure = [&](const char* what) {
    double cpu0 = ProcessCpuMs(), wall0 = MonotonicMs();
    // The caller only sleeps, so the CPU counted is that of the other threads.
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    double cpu = ProcessCpuMs() - cpu0, wall = MonotonicMs() - wall0;
    std::printf("%s: %.1f ms CPU in %.0f ms (%.2f%% of one core)\n", what, cpu, wall, 100 * cpu / wall);
  };
  measure("stopped (nothing loaded played yet)");
  player.Play();
  measure("playing a 16-channel song");
  player.Stop();
  measure("stopped after playing");

  std::string font = tv::FindSoundFont();
  if (font.empty()) return 0;
  // Declared before synthPlayer, so it is destroyed after the sink that holds its address. The
  // first player also lives on, stopped, so any idle cost of its own is included in the
  // synthesizer figures.
  PullingOutput output;
  auto owned = std::make_unique<tv::FluidSynthSink>(font, &output);
  owned->Ready();
  tv::CMIDIOutput synthPlayer(std::move(owned));
  synthPlayer.OpenData(song.data(), song.size(), "dense.mid");
  measure("synthesizer open, nothing playing");
  synthPlayer.Play();
  measure("synthesizer playing the 16-channel song");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "tick";
  double seconds = argc > 2 ? std::atof(argv[2]) : 10;
  if (what == "tick") return Tick(seconds);
  if (what == "synth") return Synth(seconds);
  if (what == "cpu") return Cpu(seconds);
  std::fprintf(stderr, "usage: music_bench tick|synth|cpu [seconds]\n");
  return 2;
}
