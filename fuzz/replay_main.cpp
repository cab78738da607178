// Feeds files to a fuzz target's entry function without libFuzzer, so that
// the ordinary builds replay every kept input: replay <file or folder>...
// A folder's files are fed in name order. The process fails as the target
// does (a failed check aborts, a sanitizer stops it); an input that runs
// longer than the hang bound or grows the process past the memory bound fails
// it too, naming the input.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// As the fuzzing runs' -rss_limit_mb.
constexpr long kMemoryBoundMb = 2048;
// Far above the fuzzing runs' -timeout, for slow sanitizer builds on a busy
// machine; an input that hangs still ends the run.
constexpr unsigned kHangBoundSeconds = 60;

char gCurrent[4096];

}  // namespace

#ifdef TESSALY_ADDRESS_SANITIZER
// The sanitizer's own bound on the process's memory; options from the
// environment still add to it.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=3072"; }
#endif

namespace {

void onAlarm(int) {
  static const char kPrefix[] = "replay: input ran past the hang bound: ";
  write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
  write(STDERR_FILENO, gCurrent, strnlen(gCurrent, sizeof gCurrent));
  write(STDERR_FILENO, "\n", 1);
  _exit(1);
}

long peakMemoryMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

bool replay(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  std::snprintf(gCurrent, sizeof gCurrent, "%s", path.c_str());
  // A copy of exactly the input's size lets the sanitizer see reads past it.
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  alarm(kHangBoundSeconds);
  LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
  alarm(0);
  if (peakMemoryMb() > kMemoryBoundMb) {
    std::fprintf(stderr, "replay: %s grew the process to %ld MB\n", path.c_str(), peakMemoryMb());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGALRM, onAlarm);
#ifndef TESSALY_SHADOW_MEMORY
  // Without a sanitizer's reserved shadow memory the address space can be
  // capped, so that an input that would exhaust memory fails at once instead
  // of swapping; under AddressSanitizer its hard_rss_limit_mb does that.
  const rlim_t bound = static_cast<rlim_t>(kMemoryBoundMb + 1024) << 20;
  rlimit limit{bound, bound};
  setrlimit(RLIMIT_AS, &limit);
#endif
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path argument(argv[i]);
    if (std::filesystem::is_directory(argument)) {
      for (const auto& entry : std::filesystem::directory_iterator(argument)) {
        const bool hidden = entry.path().filename().string().rfind('.', 0) == 0;
        if (entry.is_regular_file() && !hidden) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
    } else if (std::filesystem::exists(argument)) {
      files.push_back(argument);
    }
    for (const auto& file : files) {
      if (!replay(file)) return 1;
      ++count;
    }
  }
  std::printf("replayed %d inputs\n", count);
  return 0;
}
