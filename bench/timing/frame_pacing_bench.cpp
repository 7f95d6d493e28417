// Frame pacing against the real clock: the intervals between the ends of
// WaitFrame at 60 frames per second, as the message loop sees them, what the
// pacing costs the CPU, and how often an overshot sleep starts the frames of
// busy-waiting. The second argument keeps that many threads spinning beside
// the game, for a loaded machine.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "frame/fps_timer.h"

namespace {

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_FramePacing60(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const int loadThreads = static_cast<int>(state.range(1));
  const double target = 1000.0 / 60.0;
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  for (int i = 0; i < loadThreads; ++i) {
    load.emplace_back([&stop] {
      volatile uint64_t x = 0;
      while (!stop.load(std::memory_order_relaxed)) x = x + 1;
    });
  }
  std::vector<double> intervals;
  double cpuMs = 0, wallMs = 0;
  uint32_t noSleepStarts = 0;
  for (auto _ : state) {
    intervals.clear();
    tv::CFPSTimer timer(60);
    timer.WaitFrame();
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBegin = ThreadCpuMs();
    auto previous = begin;
    for (int i = 0; i < frames; ++i) {
      timer.WaitFrame();
      auto now = std::chrono::steady_clock::now();
      intervals.push_back(std::chrono::duration<double, std::milli>(now - previous).count());
      previous = now;
    }
    cpuMs = ThreadCpuMs() - cpuBegin;
    wallMs = std::chrono::duration<double, std::milli>(previous - begin).count();
    noSleepStarts = timer.NoSleepStarts();
  }
  stop = true;
  for (std::thread& t : load) t.join();
  std::vector<double> sorted = intervals;
  std::sort(sorted.begin(), sorted.end());
  const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / sorted.size();
  auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))]; };
  state.counters["mean_ms"] = mean;
  state.counters["error_ms"] = mean - target;
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["min_ms"] = sorted.front();
  state.counters["max_ms"] = sorted.back();
  state.counters["cpu_pct"] = 100.0 * cpuMs / wallMs;
  state.counters["nosleep_starts"] = noSleepStarts;
  state.counters["precise_clock"] = tv::UsesPreciseClock() ? 1 : 0;
}
// 20 s idle; 10 s beside six spinning threads.
BENCHMARK(BM_FramePacing60)->Args({1200, 0})->Args({600, 6})->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Now(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tv::Now());
}
BENCHMARK(BM_Now);

}  // namespace

BENCHMARK_MAIN();
