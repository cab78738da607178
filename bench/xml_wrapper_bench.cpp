// The library's XML wrapper against bare libxml2 doing the same work (see
// xml_workload.h), for payloads from 300 bytes to 3 MB, in one run.
// Each row runs the bare work and its own work alternately (paired_timing.h);
// Time is its own work per call.
// Counters:
//   x_bare       time per call over the bare libxml2 time for the same
//                payload in the same loop (1.0 for the bare rows)
//   heap_x_payload   peak heap of one call over the payload size
//   parsed_copy_x_payload   the same for one bare parse with its tree kept
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

#include "bench/heap_counter.h"
#include "bench/paired_timing.h"
#include "bench/xml_workload.h"

namespace {

using Work = void (*)(const std::string&, std::string&);

const std::string& payloadOfSize(size_t size) {
  static std::map<size_t, std::string> payloads;
  auto found = payloads.find(size);
  if (found == payloads.end()) found = payloads.emplace(size, benchxml::MakePayload(size)).first;
  return found->second;
}

void run(benchmark::State& state, Work work) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::string& payload = payloadOfSize(size);
  // Small payloads run a few calls per clock reading.
  const int calls = size <= 3000 ? 8 : 1;
  std::string bareAnswer;
  std::string answer;
  const double ratio = benchpair::RunPaired(
      state, calls, [&] { benchxml::BareWork(payload, bareAnswer); }, calls,
      [&] {
        work(payload, answer);
        benchmark::DoNotOptimize(answer.data());
      });
  if (answer.find("A-20391") == std::string::npos) state.SkipWithError("wrong answer");
  const size_t peak = benchheap::PeakAbove([&] { work(payload, answer); });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(payload.size()));
  state.SetComplexityN(static_cast<int64_t>(payload.size()));
  state.counters["x_bare"] = ratio;
  state.counters["heap_x_payload"] =
      static_cast<double>(peak) / static_cast<double>(payload.size());
  state.counters["parsed_copy_x_payload"] =
      static_cast<double>(benchxml::ParsedCopyBytes(payload)) / static_cast<double>(payload.size());
}

void BM_BareLibxml2(benchmark::State& state) { run(state, &benchxml::BareWork); }
void BM_Wrapper(benchmark::State& state) { run(state, &benchxml::WrapperWork); }

void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t size : {300, 3000, 30000, 300000, 3000000}) b->Arg(size);
  b->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_BareLibxml2)->Apply(sizes);
BENCHMARK(BM_Wrapper)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
