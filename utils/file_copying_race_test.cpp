// The copy under an item that changes while it is copied. This program
// stands in for the C library's open and openat (exported, so that the
// standard library's opens come here too): the first time a file named
// "victim" is opened after a case arms it, another process seems to replace
// something on the way to it just before the open goes through. Whatever is
// replaced, the copy holds what the walk looked at, or fails; it never holds
// the file a link put in its place.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "utils/file_utils.h"
#include "utils/file_utils_test_fixture.h"

namespace {

std::function<void()> gBeforeVictimOpens;

// Runs the armed change when `path` names the victim; returns the mode the
// open was given.
mode_t beforeOpening(const char* path, int flags, va_list arguments) {
  const mode_t mode =
      (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  if (gBeforeVictimOpens && std::strcmp(name, "victim") == 0) {
    const std::function<void()> change = std::move(gBeforeVictimOpens);
    gBeforeVictimOpens = nullptr;
    change();
  }
  return mode;
}

template <typename Function>
Function realFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
  static const auto real = realFunction<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = beforeOpening(path, flags, arguments);
  va_end(arguments);
  return real(path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int openat(int folder, const char* path,
                                                             int flags, ...) {
  static const auto real = realFunction<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = beforeOpening(path, flags, arguments);
  va_end(arguments);
  return real(folder, path, flags, mode);
}

namespace BriselUtils {
namespace FileUtils {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

TEST_F(FileUtilsTest, CopyNeverFollowsALinkPutInPlaceOfWhatItCopies) {
  struct Case {
    const char* label;
    std::string source;  // what is copied, below the root
    std::string copied;  // where the victim lands in the copy
    std::function<void()> change;
    bool copies;  // what the walk looked at reaches the copy
  };
  const std::vector<Case> cases = {
      {"the file copied by name", "lone/victim", "out/victim",
       [this] {
         fs::remove(at("lone/victim"));
         fs::create_symlink(at("secret/victim"), at("lone/victim"));
       },
       false},
      {"a file of the folder copied", "tree", "out/victim",
       [this] {
         fs::remove(at("tree/victim"));
         fs::create_symlink(at("secret/victim"), at("tree/victim"));
       },
       false},
      {"the folder on the way to a file of the copied folder", "deep", "out/sub/victim",
       [this] {
         fs::rename(at("deep/sub"), at("moved"));
         fs::create_symlink(at("secret"), at("deep/sub"));
       },
       true},
  };
  for (const Case& c : cases) {
    fs::remove_all(at("out"));
    fs::remove_all(at("moved"));
    write("secret/victim", "SECRET");
    write("lone/victim", "public");
    write("tree/victim", "public");
    write("deep/sub/victim", "public");
    gBeforeVictimOpens = c.change;
    const std::string destination = c.source == "lone/victim" ? at("out/victim") : at("out");
    const bool copied = CopyFileFromSourceToDestination(at(c.source), destination, false, nullptr);
    EXPECT_FALSE(gBeforeVictimOpens) << c.label << ": the victim was never opened";
    EXPECT_NE(read(c.copied), "SECRET") << c.label;
    EXPECT_EQ(copied, c.copies) << c.label;
    if (c.copies) {
      EXPECT_EQ(read(c.copied), "public") << c.label;
    }
    fs::remove_all(at("deep"));
    fs::remove_all(at("tree"));
    fs::remove_all(at("lone"));
  }
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
