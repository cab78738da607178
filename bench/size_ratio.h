// Benchmark support: how the time of a piece of work grows with the size of
// its input, as the ratio of the time at ten times the size to the time at
// the size. Work linear in its input gives about 10, quadratic work about 100.
#ifndef TESSALY_BENCH_SIZE_RATIO_H_
#define TESSALY_BENCH_SIZE_RATIO_H_

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace benchsupport {

// `prepare(n)` builds the input of size n outside the timing and returns the
// work on it. Each iteration runs the work at state.range(0) and at ten
// times that; the counters are their mean times in milliseconds and
// "ratio_10x", the larger over the smaller.
inline void MeasureSizeRatio(benchmark::State& state,
                             const std::function<std::function<void()>(int64_t)>& prepare) {
  const int64_t n = state.range(0);
  const std::function<void()> small = prepare(n);
  const std::function<void()> large = prepare(10 * n);
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double, std::milli> smallTime{0};
  std::chrono::duration<double, std::milli> largeTime{0};
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    small();
    smallTime += Clock::now() - start;
    start = Clock::now();
    large();
    largeTime += Clock::now() - start;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ms_at_n"] = smallTime.count() / iterations;
  state.counters["ms_at_10n"] = largeTime.count() / iterations;
  state.counters["ratio_10x"] = smallTime.count() > 0 ? largeTime.count() / smallTime.count() : 0;
}

}  // namespace benchsupport

#endif  // TESSALY_BENCH_SIZE_RATIO_H_
