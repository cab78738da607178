// Masking the secrets of a text the host simulator prints: an opening tag
// followed by N quoted values that each hold "<a", as a payload of many such
// attributes is. The time grows linearly with N ("ratio_10x" about 10; it
// was about 100 while every tag start was walked to the end of the text).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/size_ratio.h"
#include "tools/host_simulator/secret_mask.h"

namespace {

void BM_MaskValuesHoldingTagStarts(benchmark::State& state) {
  const hostsim::SecretMasker masker;
  benchsupport::MeasureSizeRatio(state, [&state, &masker](int64_t size) {
    std::string text = "<a";
    for (int64_t i = 0; i < size; ++i) text += " x=\"<a\"";
    return [&state, &masker, text] {
      if (masker.mask(text).size() != text.size()) state.SkipWithError("the text was changed");
    };
  });
}
BENCHMARK(BM_MaskValuesHoldingTagStarts)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
