#include "utils/file_reading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/file_utils_test_support.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

using namespace testsupport;

TEST_F(FileUtilsTest, LoadContentOfFileAtPathReadsUtf8AndUtf16WithMark) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"utf8", "caf\xc3\xa9\n", true, "caf\xc3\xa9\n"},
      {"empty", "", true, ""},
      {"utf16le",
       std::string("\xff\xfe"
                   "A\0\xe9\0",
                   6),
       true, "A\xc3\xa9"},
      {"utf16be_pair", std::string("\xfe\xff\xd8\x3d\xde\x00", 6), true, "\xf0\x9f\x98\x80"},
      {"latin1", "caf\xe9", false, "unchanged"},
      {"utf16_odd",
       std::string("\xff\xfe"
                   "A",
                   3),
       false, "unchanged"},
      {"utf16_lone_surrogate", std::string("\xff\xfe\x00\xd8", 4), false, "unchanged"},
      {"overlong", "\xc0\xaf", false, "unchanged"},
  };
  for (const Case& c : cases) {
    write(c.name, c.bytes);
    std::string out = "unchanged";
    EXPECT_EQ(LoadContentOfFileAtPath(at(c.name), out, mLog.asArg()), c.ok) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
  makeFolder("folder");
  for (const std::string& path : {at("missing"), at("folder"), std::string()}) {
    std::string out = "unchanged";
    EXPECT_FALSE(LoadContentOfFileAtPath(path, out, mLog.asArg())) << path;
    EXPECT_EQ(out, "unchanged") << path;
  }
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, LoadContentOfFileAtPathBytesStopsAtMaxBytes) {
  write("ten", "0123456789");
  write("empty", "");
  makeFolder("folder");
  struct Case {
    std::string path;
    unsigned long maxBytes;
    bool ok;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {at("ten"), 4, true, "0123"},   {at("ten"), 100, true, "0123456789"},
      {at("ten"), 0, true, ""},       {at("empty"), 10, true, ""},
      {at("missing"), 10, false, ""}, {at("folder"), 10, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> out = {'x'};
    EXPECT_EQ(LoadContentOfFileAtPath(c.path, c.maxBytes, out, nullptr), c.ok) << c.path;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.path << " " << c.maxBytes;
  }
}

// A FIFO would block a plain open, and a device never ends: only regular
// files are read, and neither form waits for anything.
TEST_F(FileUtilsTest, LoadContentOfFileAtPathRefusesWhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
  for (const std::string& path : {at("fifo"), std::string("/dev/zero"), std::string("/dev/null")}) {
    std::string text = "unchanged";
    EXPECT_FALSE(LoadContentOfFileAtPath(path, text, nullptr)) << path;
    EXPECT_EQ(text, "unchanged") << path;
    std::vector<unsigned char> bytes = {'x'};
    EXPECT_FALSE(LoadContentOfFileAtPath(path, 10, bytes, nullptr)) << path;
    EXPECT_TRUE(bytes.empty()) << path;
    std::string raw = "unchanged";
    EXPECT_FALSE(readWholeFile(path, 10, raw)) << path;
    EXPECT_EQ(raw, "unchanged") << path;
  }
}

TEST_F(FileUtilsTest, WholeFileReadsStopAtTheirLimit) {
  write("big", "");
  ASSERT_EQ(truncate(at("big").c_str(), static_cast<off_t>(kMaxFileReadBytes) + 1), 0);
  std::string text = "unchanged";
  EXPECT_FALSE(LoadContentOfFileAtPath(at("big"), text, nullptr));
  EXPECT_EQ(text, "unchanged");
  std::vector<unsigned char> bytes;
  EXPECT_FALSE(LoadContentOfFileAtPath(at("big"), static_cast<unsigned long>(-1), bytes, nullptr));
  EXPECT_TRUE(LoadContentOfFileAtPath(at("big"), 100, bytes, nullptr));
  EXPECT_EQ(bytes, std::vector<unsigned char>(100, 0));

  write("ten", "0123456789");
  struct Case {
    size_t maxBytes;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{{10, true}, {100, true}, {9, false}, {0, false}}) {
    std::string out = "unchanged";
    EXPECT_EQ(readWholeFile(at("ten"), c.maxBytes, out), c.ok) << c.maxBytes;
    EXPECT_EQ(out, c.ok ? "0123456789" : "unchanged") << c.maxBytes;
  }
}

// The bounded read under the byte form of LoadContentOfFileAtPath: the first
// min(size, count) bytes, all of a file shorter than asked; anything that is
// not a regular file, and a prefix past the whole-file bound, refused with
// out unchanged.
TEST_F(FileUtilsTest, ReadFilePrefixTakesAtMostCountBytes) {
  write("ten", "0123456789");
  write("empty", "");
  write("big", "");
  ASSERT_EQ(truncate(at("big").c_str(), static_cast<off_t>(kMaxFileReadBytes) + 1), 0);
  makeFolder("folder");
  struct Case {
    std::string path;
    size_t count;
    bool ok;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {at("ten"), 0, true, ""},
      {at("ten"), 3, true, "012"},
      {at("ten"), 10, true, "0123456789"},
      {at("ten"), kMaxFileReadBytes + 1, true, "0123456789"},
      {at("empty"), 5, true, ""},
      {at("big"), 4, true, std::string(4, '\0')},
      {at("big"), kMaxFileReadBytes + 1, false, "unchanged"},
      {at("missing"), 5, false, "unchanged"},
      {at("folder"), 5, false, "unchanged"},
      {"/dev/zero", 5, false, "unchanged"},
      {at("ten") + std::string(1, '\0') + "x", 5, false, "unchanged"},
      {"", 5, false, "unchanged"},
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(readFilePrefix(c.path, c.count, out), c.ok) << c.path << " " << c.count;
    EXPECT_EQ(out, c.expected) << c.path << " " << c.count;
  }
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
