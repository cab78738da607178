// Reading a library's version from an image of N "__TEXT" segments whose
// "__info_plist" sections all name one list of N entries without a version:
// each section read as a list cost the segments times the file, quadratic in
// N. The lists read now add up to at most the file's size, so the time grows
// at most linearly ("ratio_10x" about 3.4; it was 34, and 3000 segments, a
// 600 KB file, took 4.6 s).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/size_ratio.h"
#include "utils/macho_image_test_support.h"
#include "utils/system_tools.h"

namespace {

using BriselUtils::FileUtils::testsupport::MachOImage;

// The images written, removed when the program ends.
struct ImageFiles {
  std::vector<std::string> paths;
  ~ImageFiles() {
    for (const std::string& path : paths) unlink(path.c_str());
  }
};
ImageFiles gImages;

std::string imageFile(int64_t segments) {
  std::string list = "<plist><dict>";
  for (int64_t i = 0; i < segments; ++i) {
    list += "<key>k" + std::to_string(i) + "</key><string>no version</string>";
  }
  list += "</dict></plist>";
  std::vector<std::string> lists(static_cast<size_t>(segments) - 1, "x");
  lists.push_back(list);
  MachOImage image(lists);
  uint32_t offset = 0;
  std::memcpy(&offset, &image.bytes()[image.plistSection(lists.size() - 1) + 40], 4);
  for (size_t i = 0; i < lists.size(); ++i) {
    image.set(image.plistSection(i) + 40, offset);
    image.set(image.plistSection(i) + 36, static_cast<uint32_t>(list.size()));
  }
  char pattern[] = "/tmp/dylib_version_bench.XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd >= 0) close(fd);
  std::ofstream(pattern, std::ios::binary) << image.bytes();
  gImages.paths.push_back(pattern);
  return pattern;
}

void BM_VersionOfSegmentsNamingOneList(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [&state](int64_t segments) {
    return [&state, path = imageFile(segments)] {
      StringUtils::PackageVersion version;
      if (BriselUtils::FileUtils::GetDynamicLibraryVersion(path, version, nullptr)) {
        state.SkipWithError("a version was found");
      }
    };
  });
}

BENCHMARK(BM_VersionOfSegmentsNamingOneList)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
