// Splitting a text of N pieces at a list of delimiters whose first never
// occurs, so that every piece is ended by the second: the time grows
// linearly with N ("ratio_10x" about 10).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/size_ratio.h"
#include "utils/string_utils.h"

namespace {

void BM_SplitAtDelimiterList(benchmark::State& state) {
  const std::vector<std::string> delimiters = {";", ","};
  benchsupport::MeasureSizeRatio(state, [&state, &delimiters](int64_t pieces) {
    std::string text;
    for (int64_t i = 0; i < pieces; ++i) text += "piece,";
    text += "end";
    return [&state, &delimiters, text, pieces] {
      std::vector<std::string> out;
      if (StringUtils::SplitStrings(out, text, delimiters) != pieces + 1) {
        state.SkipWithError("a piece was lost");
      }
      benchmark::DoNotOptimize(out.data());
    };
  });
}

BENCHMARK(BM_SplitAtDelimiterList)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
