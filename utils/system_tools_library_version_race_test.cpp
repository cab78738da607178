// A library's version read while the library is rewritten in place (an
// update truncating it first): this program stands in for the C library's
// pread and mmap (exported, so that every caller comes here), and once a case
// arms it, the file is cut short just before the n-th read of it goes
// through. The read fails with the level 50 line; the process goes on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/recording_logger.h"
#include "utils/macho_image_test_support.h"
#include "utils/system_tools.h"

namespace {

// Reads of a file left before it is cut to gCutSize bytes; negative: disarmed.
int gReadsBeforeCut = -1;
std::string gCutPath;
off_t gCutSize = 0;

void beforeReading(int fd) {
  if (fd < 0 || gReadsBeforeCut < 0 || gReadsBeforeCut-- > 0) return;
  if (truncate(gCutPath.c_str(), gCutSize) != 0) ADD_FAILURE() << "the file could not be cut";
}

template <typename Function>
Function realFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t pread(int fd, void* buffer, size_t count,
                                                                off_t offset) {
  static const auto real = realFunction<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  beforeReading(fd);
  return real(fd, buffer, count, offset);
}

// The read used to map the file; a mapping cut short stops the process with
// SIGBUS. The thread sanitizer maps memory through mmap before this program
// could answer, so there the stand-in is left out.
#ifndef __SANITIZE_THREAD__
extern "C" __attribute__((visibility("default"))) void* mmap(void* address, size_t length,
                                                             int protection, int flags, int fd,
                                                             off_t offset) {
  static const auto real = realFunction<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
  beforeReading(fd);
  return real(address, length, protection, flags, fd, offset);
}
#endif

namespace BriselUtils {
namespace FileUtils {
namespace {

using testhost::RecordingLogger;
using testsupport::MachOImage;

TEST(DynamicLibraryVersionRaceTest, ALibraryCutShortWhileItIsReadFailsTheRead) {
  char pattern[] = "/tmp/system_tools_race_test.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/lib.dylib";
  MachOImage image(
      {"<plist><dict><key>CFBundleVersion</key><string>1.2.3</string></dict></plist>"});
  const struct {
    const char* label;
    int readsBefore;
    off_t size;
  } cases[] = {
      {"emptied before its commands are read", 0, 0},
      {"cut inside its commands", 0, 40},
      {"emptied before its list is read", 1, 0},
  };
  for (const auto& c : cases) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << image.bytes();
    }
    gCutPath = path;
    gCutSize = c.size;
    gReadsBeforeCut = c.readsBefore;
    RecordingLogger log;
    StringUtils::PackageVersion version{9, 9, 9, 9};
    EXPECT_FALSE(GetDynamicLibraryVersion(path, version, log.asArg())) << c.label;
    EXPECT_EQ(gReadsBeforeCut, -1) << c.label << ": the file was not cut";
    gReadsBeforeCut = -1;
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"Error Failed to get the dylib " + path + "  version"})
        << c.label;
    EXPECT_EQ(version.major, 9) << c.label;
  }
  unlink(path.c_str());
  rmdir(pattern);
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
