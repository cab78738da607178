// Reading the locale preferences from a LANGUAGE list of N entries, each of
// another language with a territory (so each adds its bare language too):
// the time grows about linearly with N ("ratio_10x" about 15; asking the list
// built so far for each bare language made it about 90).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bench/size_ratio.h"
#include "utils/os_locale.h"

namespace {

void BM_ReadLanguageList(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [&state](int64_t entries) {
    std::string language;
    for (int64_t i = 0; i < entries; ++i) language += "l" + std::to_string(i) + "_ZZ:";
    return [&state, language, entries] {
      const auto preferences = BriselUtils::LocalizationUtils::readOSLocalePreferences(
          [&language](const char* name) -> const char* {
            if (std::strcmp(name, "LANGUAGE") == 0) return language.c_str();
            return std::strcmp(name, "LANG") == 0 ? "de_DE.UTF-8" : nullptr;
          });
      if (preferences.preferredLanguages.size() != static_cast<size_t>(2 * entries + 2)) {
        state.SkipWithError("an entry was lost");
      }
      benchmark::DoNotOptimize(preferences.preferredLanguages.data());
    };
  });
}

BENCHMARK(BM_ReadLanguageList)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
