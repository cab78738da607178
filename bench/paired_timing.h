// Ratios that hold on a busy machine: the reference work and the measured
// work run alternately inside one benchmark loop, so both see the same load.
#ifndef TESSALY_BENCH_PAIRED_TIMING_H_
#define TESSALY_BENCH_PAIRED_TIMING_H_

#include <benchmark/benchmark.h>

#include <functional>

namespace benchpair {

// Each iteration calls `reference` referenceCalls times, then `measured`
// measuredCalls times, timing both on the thread's CPU clock. The iteration
// time (for a benchmark registered with UseManualTime) is the measured work
// per call; the result is the measured time per call over the reference time
// per call.
double RunPaired(benchmark::State& state, int referenceCalls,
                 const std::function<void()>& reference, int measuredCalls,
                 const std::function<void()>& measured);

}  // namespace benchpair

#endif  // TESSALY_BENCH_PAIRED_TIMING_H_
