// What the fuzz targets share (fuzz_input.h, scratch_files.h): the failure
// report and the scratch files a target writes its input into.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_files.h"

namespace fuzzing {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

namespace {

struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the real name
    // is known only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) fail("no scratch folder");
    path = pattern;
  }
  ~ScratchFolder() {
    // The error_code overload reports failure without a filesystem exception leaving the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& scratchFolder() {
  // Created on first use and shared by the whole process; removed at normal exit, but left behind
  // after fail, since abort runs no destructors.
  static ScratchFolder folder;
  return folder.path;
}

std::string writeScratchFile(const std::string& name, const std::string& content) {
  const std::filesystem::path path = std::filesystem::path(scratchFolder()) / name;
  std::error_code ignored;
  // The name may contain folders, as in Fuzz.bundle/Contents/Info.plist. If they cannot be
  // created, opening the stream fails and the check below stops the process.
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) fail("cannot write a scratch file");
  return path.string();
}

}  // namespace fuzzing
