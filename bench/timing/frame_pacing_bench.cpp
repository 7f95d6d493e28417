// Frame pacing against the real clock: the intervals between the ends of
// WaitFrame at 60 frames per second, as the message loop sees them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "frame/clock.h"
#include "frame/fps_timer.h"

namespace {

void BM_FramePacing60(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const double target = 1000.0 / 60.0;
  std::vector<double> intervals;
  for (auto _ : state) {
    intervals.clear();
    tv::CFPSTimer timer(60);
    timer.WaitFrame();
    auto previous = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      timer.WaitFrame();
      auto now = std::chrono::steady_clock::now();
      intervals.push_back(std::chrono::duration<double, std::milli>(now - previous).count());
      previous = now;
    }
  }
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
  state.counters["precise_clock"] = tv::UsesPreciseClock() ? 1 : 0;
}
BENCHMARK(BM_FramePacing60)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Now(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tv::Now());
}
BENCHMARK(BM_Now);

}  // namespace

BENCHMARK_MAIN();
