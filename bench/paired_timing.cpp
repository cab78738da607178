#include "bench/paired_timing.h"

#include "bench/xml_workload.h"

namespace benchpair {

double RunPaired(benchmark::State& state, int referenceCalls,
                 const std::function<void()>& reference, int measuredCalls,
                 const std::function<void()>& measured) {
  double referenceSeconds = 0;
  double measuredSeconds = 0;
  for (auto _ : state) {
    const double start = benchxml::ThreadSeconds();
    for (int i = 0; i < referenceCalls; ++i) reference();
    const double middle = benchxml::ThreadSeconds();
    for (int i = 0; i < measuredCalls; ++i) measured();
    const double end = benchxml::ThreadSeconds();
    referenceSeconds += middle - start;
    measuredSeconds += end - middle;
    state.SetIterationTime((end - middle) / measuredCalls);
  }
  if (referenceSeconds <= 0) return 0;
  return (measuredSeconds / measuredCalls) / (referenceSeconds / referenceCalls);
}

}  // namespace benchpair
