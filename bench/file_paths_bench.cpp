// Walking up a path of N missing components: the volume of the path, and the
// check that a folder copy does not go into itself, which resolves the
// destination's longest existing ancestor. Both cut the path text level by
// level, so the time grows at most linearly with N ("ratio_10x" about 3, the
// mount table's reading weighs most). A copy of the path at every level gave
// 28 and 49, and at 50000 components 120 and 170 times the time of today.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "bench/size_ratio.h"
#include "utils/file_utils.h"

namespace {

using BriselUtils::FileUtils::CopyFileFromSourceToDestination;
using BriselUtils::FileUtils::GetVolumeNameOfPath;

// A folder that exists for the life of the program.
const std::string& scratchFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/file_paths_bench.XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return folder;
}

std::string missingPath(int64_t components) {
  std::string path = scratchFolder() + "/missing";
  for (int64_t i = 0; i < components; ++i) path += "/component";
  return path;
}

void BM_VolumeNameOfLongMissingPath(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [&state](int64_t components) {
    return [&state, path = missingPath(components)] {
      std::string name;
      if (!GetVolumeNameOfPath(path, name, nullptr)) state.SkipWithError("no volume");
      benchmark::DoNotOptimize(name.data());
    };
  });
}

void BM_FolderCopyToLongMissingDestination(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [&state](int64_t components) {
    return [&state, path = missingPath(components)] {
      // The destination is too long to make: the copy fails after the check.
      if (CopyFileFromSourceToDestination(scratchFolder(), path, false, nullptr)) {
        state.SkipWithError("a copy was made");
      }
    };
  });
}

BENCHMARK(BM_VolumeNameOfLongMissingPath)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCopyToLongMissingDestination)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
