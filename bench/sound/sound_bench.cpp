// The wave mixer's cost and cleanliness, the output latency, and load times
// of compressed sounds against their libraries alone.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "sound/direct_sound.h"
#include "sound/offline_audio_output.h"
#include "sound/sdl_audio_output.h"
#include "sound/sound.h"
#include "tests/sound/spectrum.h"
#include "tests/sound/wave_builder.h"

namespace {

using namespace tv;
using namespace tv::test;

constexpr int kVoices = 64;
constexpr int kBlock = 512;
constexpr int kRate = 48000;

// 64 looping voices, half mono and half stereo, at 44.1 kHz; every block each
// voice gets a new frequency (x0.5 to x2 of its own) and volume.
void BM_Mix64Voices(benchmark::State& state) {
  OfflineAudioOutput output(kRate, kBlock);
  CDirectSound device(output);
  device.Initialize(0);
  const Bytes mono = PcmWave(44100, 1, Sine(44100, 1, 44100, 440));
  const Bytes stereo = PcmWave(44100, 2, Sine(44100, 2, 44100, 660));
  std::vector<CSound> voices(kVoices);
  for (int i = 0; i < kVoices; ++i) {
    const Bytes& b = i % 2 ? stereo : mono;
    voices[i].LoadWaveImage(i % 2 ? "s.wav" : "m.wav", b.data(), static_cast<uint32_t>(b.size()));
    voices[i].SetLoopMode(true);
    voices[i].Play(i * 400);
  }
  std::mt19937 random(1);
  std::uniform_int_distribution<int> frequency(22050, 88200), volume(-3000, 0);
  for (auto _ : state) {
    for (int block = 0; block < kRate / kBlock; ++block) {
      for (CSound& v : voices) {
        v.SetFrequency(frequency(random));
        v.SetVolume(volume(random));
      }
      benchmark::DoNotOptimize(output.Render(kBlock));
    }
  }
  state.SetLabel("per second of output");
  device.Terminate();
}
BENCHMARK(BM_Mix64Voices)->Unit(benchmark::kMillisecond);

// The same 64 voices added with SDL_MixAudioFormat, no resampling and no
// volume ramps: the floor for plain mixing.
void BM_SdlMixAudioFormat64Voices(benchmark::State& state) {
  std::vector<std::vector<float>> voices(kVoices, std::vector<float>(2 * 44100));
  for (int i = 0; i < kVoices; ++i)
    for (size_t k = 0; k < voices[i].size(); ++k) voices[i][k] = 0.25f * std::sin(k * 0.01f * (i + 1));
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    size_t at = 0;
    for (int block = 0; block < kRate / kBlock; ++block) {
      std::fill(out.begin(), out.end(), 0.0f);
      for (auto& v : voices)
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(v.data() + at),
                           AUDIO_F32SYS, 2 * kBlock * sizeof(float), 100);
      at = (at + 2 * kBlock) % (voices[0].size() - 2 * kBlock);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetLabel("per second of output");
}
BENCHMARK(BM_SdlMixAudioFormat64Voices)->Unit(benchmark::kMillisecond);

// Alias products of a resampled 1 kHz tone, in dB below it (a counter per
// rate; time is not the point here).
void BM_ResampledToneAliases(benchmark::State& state) {
  OfflineAudioOutput output(kRate, kBlock);
  CDirectSound device(output);
  device.Initialize(0);
  const Bytes tone = PcmWave(kRate, 1, Sine(kRate, 1, kRate, 1000));
  CSound s;
  s.LoadWaveImage("t.wav", tone.data(), static_cast<uint32_t>(tone.size()));
  double worst = -1000;
  for (auto _ : state) {
    for (double ratio = 0.5; ratio <= 2.0001; ratio += 0.0625) {
      s.SetFrequency(static_cast<int32_t>(kRate * ratio));
      s.Play(4800);
      std::vector<float> all = output.Render(20000), left(20000);
      for (size_t i = 0; i < left.size(); ++i) left[i] = all[2 * i];
      worst = std::max(worst, AliasLevel(left, kRate, 1000.0 * s.GetFrequency() / kRate));
    }
  }
  state.counters["worst_alias_dB"] = worst;
  device.Terminate();
}
BENCHMARK(BM_ResampledToneAliases)->Iterations(1)->Unit(benchmark::kMillisecond);

// A stream after the wave mixer that notes when the first sound arrives.
class FirstSample : public AudioStream {
 public:
  std::atomic<int64_t> at{0};
  void MixInto(float* out, size_t frames) override {
    if (at.load() != 0) return;
    for (size_t i = 0; i < 2 * frames; ++i)
      if (out[i] != 0.0f) {
        at = std::chrono::steady_clock::now().time_since_epoch().count();
        return;
      }
  }
};

// From PlayWave to the callback that carries its first sample, on SDL's
// dummy driver (which paces itself like a device). The device buffer adds
// one period after that.
void BM_PlayToFirstSample(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioOutput output;
  CDirectSound device(output);
  if (device.Initialize(0) != 0) {
    state.SkipWithError("no audio device");
    return;
  }
  FirstSample probe;
  output.Attach(&probe);
  const Bytes tone = PcmWave(kRate, 1, Sine(kRate, 1, 4800, 1000, 0.5));
  CSound s;
  s.LoadWaveImage("t.wav", tone.data(), static_cast<uint32_t>(tone.size()));
  std::mt19937 random(2);
  double total = 0, worst = 0;
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Stop();
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(15000, 25000)(random)));
    probe.at = 0;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    s.SetPos(2);  // skip the tone's zero first sample
    s.Play(2);
    while (probe.at.load() == 0) std::this_thread::yield();
    const double ms = (probe.at.load() - start.time_since_epoch().count()) / 1e6;
    total += ms;
    worst = std::max(worst, ms);
    ++count;
  }
  state.counters["device_buffer_ms"] = 1000.0 * output.PeriodFrames() / output.SampleRate();
  state.counters["mean_ms"] = total / count;
  state.counters["worst_ms"] = worst;
  output.Detach(&probe);
  device.Terminate();
}
BENCHMARK(BM_PlayToFirstSample)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10 s sounds at 44.1 kHz stereo.
const Bytes& Ima10s() {
  static const Bytes b = Encode(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100, 2, Sine(44100, 2, 441000, 440));
  return b;
}
const Bytes& Mp3_10s() {
  static const Bytes b = Encode(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, Sine(44100, 2, 441000, 440));
  return b;
}

void LoadThroughSound(benchmark::State& state, const Bytes& image) {
  OfflineAudioOutput output(kRate, kBlock);
  CDirectSound device(output);
  device.Initialize(0);
  for (auto _ : state) {
    CSound s;
    benchmark::DoNotOptimize(s.LoadWaveImage("x", image.data(), static_cast<uint32_t>(image.size())));
  }
  device.Terminate();
}

void BM_LoadImaAdpcm10s(benchmark::State& state) { LoadThroughSound(state, Ima10s()); }
void BM_LoadMp3_10s(benchmark::State& state) { LoadThroughSound(state, Mp3_10s()); }
BENCHMARK(BM_LoadImaAdpcm10s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMp3_10s)->Unit(benchmark::kMillisecond);

// The same bytes decoded by the library alone into a buffer it grows.
void BM_SndfileAloneImaAdpcm10s(benchmark::State& state) {
  for (auto _ : state) {
    MemoryFile file{Ima10s()};
    SF_VIRTUAL_IO io = file.Io();
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &file);
    std::vector<int16_t> out(static_cast<size_t>(info.frames) * info.channels);
    benchmark::DoNotOptimize(sf_readf_short(f, out.data(), info.frames));
    sf_close(f);
  }
}
BENCHMARK(BM_SndfileAloneImaAdpcm10s)->Unit(benchmark::kMillisecond);

void BM_Mpg123AloneMp3_10s(benchmark::State& state) {
  mpg123_init();
  const Bytes& mp3 = Mp3_10s();
  for (auto _ : state) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_open_feed(h);
    std::vector<unsigned char> out;
    unsigned char chunk[65536];
    size_t got = 0;
    int r = mpg123_decode(h, mp3.data(), mp3.size(), chunk, sizeof chunk, &got);
    for (;;) {
      out.insert(out.end(), chunk, chunk + got);
      if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
      r = mpg123_decode(h, nullptr, 0, chunk, sizeof chunk, &got);
    }
    benchmark::DoNotOptimize(out.data());
    mpg123_delete(h);
  }
}
BENCHMARK(BM_Mpg123AloneMp3_10s)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
