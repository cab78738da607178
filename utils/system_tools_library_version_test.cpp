// Library versions read from Mach-O images (system_tools_library_version.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "utils/macho_image_test_support.h"
#include "utils/property_list.h"
#include "utils/system_tools.h"
#include "utils/system_tools_test_support.h"

namespace {

using namespace BriselUtils::FileUtils;
using StringUtils::PackageVersion;
using testsupport::document;
using testsupport::fixture;
using testsupport::hostileLists;
using testsupport::kInfoPlistFixtures;
using testsupport::MachOImage;
using testsupport::nested;
using testsupport::TemporaryFolderTest;
using testsupport::WriteFileBytes;

std::string versionPlist(const std::string& value) {
  return document(
      "<dict><key>CFBundleName</key><string>Lib</string>"
      "<key>CFBundleVersion</key>" +
      value + "</dict>");
}

// All four fields are printed, so a field that the reader left alone shows up as its preset value
// in the compared text.
std::string versionText(const PackageVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) +
         "." + std::to_string(v.build);
}

// Tests call read() with the bytes of an image or readPath() with any path, and both end in the
// same checks. After either call mLog still holds that call's lines, which the tests then compare
// word for word.
class DynamicLibraryVersionTest : public TemporaryFolderTest {
 protected:
  // Writes `bytes` and reads the version with a preset 9.9.9.99; returns the
  // result and checks the one log line.
  bool read(const std::string& bytes, PackageVersion& version, const std::string& name) {
    // The name is the same for every call, so each read replaces the previous file, and
    // failedLine() and the expected success message rely on it.
    const std::string path = mDir + "/lib.dylib";
    WriteFileBytes(path, bytes);
    return readPath(path, version, name);
  }

  bool readPath(const std::string& path, PackageVersion& version, const std::string& name) {
    version = {9, 9, 9, 99};
    // Tests call this in loops, and lines left from the previous case would break the count of one
    // below.
    mLog.clear();
    const bool ok = GetDynamicLibraryVersion(path, version, mLog.asArg());
    EXPECT_EQ(mLog.lines().size(), 1u) << name;
    if (!mLog.lines().empty()) {
      EXPECT_EQ(mLog.lines()[0].level, ok ? 30 : 50) << name;
      EXPECT_EQ(mLog.lines()[0].component, "FileUtils") << name;
    }
    return ok;
  }

  // Logged when the file could be opened and mapped but gave no version. The two spaces before
  // "version" are part of the compared text.
  std::string failedLine() {
    return "Error Failed to get the dylib " + mDir + "/lib.dylib  version";
  }
};

TEST_F(DynamicLibraryVersionTest, ReadsTheEmbeddedBundleVersion) {
  struct Case {
    std::vector<std::string> plists;
    std::string expected;
  };
  // Parts beyond the fourth are dropped, so 4.5.6.7.8 gives 4.5.6.7. The last row has to pass over
  // an integer version and a text that is no list before it finds 3.1.
  const std::vector<Case> cases = {
      {{versionPlist("<string>1.2.3</string>")}, "1.2.3.99"},
      {{versionPlist("<string>4.5.6.7.8</string>")}, "4.5.6.7"},
      {{versionPlist("<string>10</string>")}, "10.9.9.99"},
      // A segment without a version does not end the search.
      {{document("<dict/>"), versionPlist("<string>2.0.1</string>")}, "2.0.1.99"},
      {{versionPlist("<integer>5</integer>"), "garbage", versionPlist("<string>3.1</string>")},
       "3.1.9.99"},
  };
  for (const Case& c : cases) {
    PackageVersion version;
    MachOImage image(c.plists);
    EXPECT_TRUE(read(image.bytes(), version, c.expected)) << c.expected;
    EXPECT_EQ(versionText(version), c.expected);
    EXPECT_EQ(mLog.messages(), std::vector<std::string>{"Version for the dylib " + mDir +
                                                        "/lib.dylib successfully obtained"});
  }
}

// The list of an image as tools write it, in every encoding and form; a value
// the format allows anywhere in it (here an infinite real) is read too.
TEST_F(DynamicLibraryVersionTest, ReadsListsAsToolsWriteThem) {
  std::vector<std::pair<std::string, std::string>> lists;
  for (const char* name : kInfoPlistFixtures) lists.emplace_back(name, fixture(name));
  lists.emplace_back("infinite real",
                     document("<dict><key>Scale</key><real>+infinity</real>"
                              "<key>CFBundleVersion</key><string>4.2.1</string></dict>"));
  for (const auto& [name, list] : lists) {
    // Empty bytes point at the fixture rather than at the reader, so the test stops instead of
    // reporting a wrong version.
    ASSERT_FALSE(list.empty()) << name;
    PackageVersion version;
    MachOImage image({list});
    EXPECT_TRUE(read(image.bytes(), version, name)) << name;
    EXPECT_EQ(versionText(version), "4.2.1.99") << name;
  }
}

// Sections may name the same bytes many times over; reading each as a list
// would cost the number of segments times the file. The lists read add up to
// at most the file's size, so a section that names the whole file leaves no
// room for the next one.
TEST_F(DynamicLibraryVersionTest, EmbeddedListsReadAddUpToAtMostTheFile) {
  const std::string good = versionPlist("<string>1.2.3</string>");
  struct Case {
    const char* name;
    bool namesWholeFile;
    bool found;
  };
  const std::vector<Case> cases = {{"apart", false, true}, {"first names the file", true, false}};
  for (const Case& c : cases) {
    // The first list has no version, so the search has to go on to the second, good one, which is
    // found only if there is still room to read it.
    MachOImage image({document("<dict/>"), good});
    if (c.namesWholeFile) {
      // Offset 0 and a size equal to the whole file make the first section take up the full
      // allowance. With a file of N bytes the sum is N after the first list, and the good list
      // would push it above N.
      image.set(image.plistSection(0) + 40, 0);
      image.set(image.plistSection(0) + 36, static_cast<uint32_t>(image.bytes().size()));
    }
    PackageVersion version;
    EXPECT_EQ(read(image.bytes(), version, c.name), c.found) << c.name;
    EXPECT_EQ(versionText(version), c.found ? "1.2.3.99" : "9.9.9.99") << c.name;
  }
}

// The cases start from an image that would give 1.2.3 and damage it, so a failure comes from the
// damage alone. The numbers passed to set() are byte offsets in the 32-bit Mach-O layout: 16 is
// the command count in the header, +4 a command's size, +48 a segment's section count, +36 and +40
// a section's size and file offset.
TEST_F(DynamicLibraryVersionTest, OtherFilesGiveNoVersion) {
  const std::string good = versionPlist("<string>1.2.3</string>");
  struct Case {
    const char* name;
    std::function<void(MachOImage&)> change;
  };
  const std::vector<Case> cases = {
      {"64-bit image", [](MachOImage& m) { m.set(0, 0xFEEDFACF); }},
      {"universal image", [](MachOImage& m) { m.set(0, 0xCAFEBABE); }},
      {"other byte order", [](MachOImage& m) { m.set(0, 0xCEFAEDFE); }},
      {"not an image", [](MachOImage& m) { m.bytes() = "#!/bin/sh\necho hello\n"; }},
      {"three bytes", [](MachOImage& m) { m.bytes().resize(3); }},
      {"cut in the header", [](MachOImage& m) { m.bytes().resize(20); }},
      {"cut in a command", [](MachOImage& m) { m.bytes().resize(m.firstCommand() + 6); }},
      {"cut in the segment", [](MachOImage& m) { m.bytes().resize(m.segment(0) + 60); }},
      {"cut in the property list", [](MachOImage& m) { m.bytes().resize(m.bytes().size() - 9); }},
      {"no commands", [](MachOImage& m) { m.set(16, 0); }},
      {"command size zero", [](MachOImage& m) { m.set(m.firstCommand() + 4, 0); }},
      {"command beyond the file", [](MachOImage& m) { m.set(m.firstCommand() + 4, 0xFFFFFFF0); }},
      {"countless commands",
       [](MachOImage& m) {
         m.set(16, 0xFFFFFFFF);
         // Without the matching segment name no list ends the search early, so the walk has to
         // stop at the end of the data and not at the count of 0xFFFFFFFF.
         m.bytes().replace(m.segment(0) + 8, 6, "__DATA");
       }},
      {"tiny commands",
       [](MachOImage& m) {
         m.set(16, 0xFFFFFFFF);
         // A size of 1 is less than the eight bytes that a command's type and size take up;
         // accepting it would move the walk forward byte by byte.
         m.set(m.firstCommand() + 4, 1);
       }},
      {"segment too short", [](MachOImage& m) { m.set(m.segment(0) + 4, 40); }},
      {"other segment", [](MachOImage& m) { m.bytes().replace(m.segment(0) + 8, 6, "__DATA"); }},
      {"countless sections", [](MachOImage& m) { m.set(m.segment(0) + 48, 0xFFFFFFFF); }},
      {"sections beyond the file", [](MachOImage& m) { m.set(m.segment(0) + 48, 40); }},
      // Records past the command would be read again for every later command.
      {"sections beyond their command", [](MachOImage& m) { m.set(m.segment(0) + 4, 56); }},
      {"no plist section", [](MachOImage& m) { m.set(m.segment(0) + 48, 1); }},
      {"plist offset beyond the file",
       [](MachOImage& m) { m.set(m.plistSection(0) + 40, 0xFFFFFF00); }},
      {"plist size beyond the file",
       [](MachOImage& m) { m.set(m.plistSection(0) + 36, 0x7FFFFFFF); }},
      {"plist range wraps in 32 bits",
       [](MachOImage& m) {
         m.set(m.plistSection(0) + 40, 0xFFFFFFFF);
         m.set(m.plistSection(0) + 36, 0xFFFFFFFF);
       }},
      {"plist range wraps to zero",
       [](MachOImage& m) {
         m.set(m.plistSection(0) + 40, 0x10);
         // 0x10 + 0xFFFFFFF0 is 0x100000000, which is 0 in 32 bits, so an end computed in that
         // width would seem to lie inside the file.
         m.set(m.plistSection(0) + 36, 0xFFFFFFF0);
       }},
      {"empty plist section", [](MachOImage& m) { m.set(m.plistSection(0) + 36, 0); }},
  };
  for (const Case& c : cases) {
    MachOImage image({good});
    c.change(image);
    PackageVersion version;
    EXPECT_FALSE(read(image.bytes(), version, c.name)) << c.name;
    EXPECT_EQ(versionText(version), "9.9.9.99") << c.name;
    EXPECT_EQ(mLog.messages(), std::vector<std::string>{failedLine()}) << c.name;
  }

  // These images are intact and only their list is unusable: a wrong top-level type, another key,
  // a version that is not a string, or no list at all. The four zero bytes need the explicit
  // length, because a string built from the literal alone would be empty.
  const std::vector<std::string> badPlists = {
      document("<array><string>1.2.3</string></array>"),
      document("<dict><key>CFBundleShortVersionString</key><string>1.2</string></dict>"),
      versionPlist("<integer>123</integer>"),
      "not a property list",
      std::string("\0\0\0\0", 4),
      document(std::string(20000, '<')),
  };
  for (const std::string& plist : badPlists) {
    MachOImage image({plist});
    PackageVersion version;
    EXPECT_FALSE(read(image.bytes(), version, plist)) << plist;
    EXPECT_EQ(mLog.messages(), std::vector<std::string>{failedLine()}) << plist;
  }
}

TEST_F(DynamicLibraryVersionTest, UnreadableFilesLogWhereTheyFail) {
  const std::string missing = mDir + "/missing.dylib";
  const std::string empty = mDir + "/empty.dylib";
  const std::string folder = mDir + "/folder.dylib";
  const std::string fifo = mDir + "/fifo.dylib";
  WriteFileBytes(empty, "");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // Nothing opens the write end, so a blocking open of this path would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string path, line;
  };
  // The wording tells the stages apart: "open" for a path that cannot be opened, "map" for one
  // that opens but is refused afterwards. An empty path leaves two spaces in its message.
  const std::vector<Case> cases = {
      {missing, "Error Failed open the dylib " + missing + " while getting its version"},
      {"", "Error Failed open the dylib  while getting its version"},
      {empty, "Error Failed map the dylib " + empty + " while getting its version"},
      {folder, "Error Failed map the dylib " + folder + " while getting its version"},
      {fifo, "Error Failed map the dylib " + fifo + " while getting its version"},
  };
  for (const Case& c : cases) {
    PackageVersion version;
    EXPECT_FALSE(readPath(c.path, version, c.path)) << c.path;
    EXPECT_EQ(mLog.messages(), std::vector<std::string>{c.line}) << c.path;
  }
}

TEST_F(DynamicLibraryVersionTest, DeeplyNestedPropertyListsAreRefusedUnparsed) {
  struct Case {
    int depth;
    bool expected;
  };
  // The list's dictionary is one level, the nested containers the others.
  const std::vector<Case> cases = {{10, true},
                                   {BriselUtils::PropertyList::kMaxXmlPlistDepth - 1, true},
                                   {BriselUtils::PropertyList::kMaxXmlPlistDepth, false},
                                   {600, false},
                                   {1000000, false}};
  for (const Case& c : cases) {
    // The version comes before the nested part, so a false result means that the whole list was
    // refused, although the value could have been read first.
    const std::string plist =
        document("<dict><key>CFBundleVersion</key><string>7.7</string><key>x</key>" +
                 nested(c.depth, "<string>deep</string>") + "</dict>");
    MachOImage image({plist});
    PackageVersion version;
    EXPECT_EQ(read(image.bytes(), version, std::to_string(c.depth)), c.expected) << c.depth;
  }
}

TEST_F(DynamicLibraryVersionTest, HostileEmbeddedListsGiveNoVersion) {
  for (const auto& [name, plist] : hostileLists("CFBundleVersion")) {
    MachOImage image({plist});
    PackageVersion version;
    EXPECT_FALSE(read(image.bytes(), version, name)) << name;
    EXPECT_EQ(mLog.messages(), std::vector<std::string>{failedLine()}) << name;
  }
}

TEST_F(DynamicLibraryVersionTest, OnlyRegularFilesAreMapped) {
  const std::string fifo = mDir + "/pipe.dylib";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  PackageVersion version;
  EXPECT_FALSE(readPath(fifo, version, fifo));
  // /dev/zero opens and delivers bytes without end. readPath() clears the log first, which leaves
  // just this path's line for the check below.
  EXPECT_FALSE(readPath("/dev/zero", version, "/dev/zero"));
  EXPECT_EQ(mLog.messages(), std::vector<std::string>{
                                 "Error Failed map the dylib /dev/zero while getting its version"});
}

// A terminal at the path is no library, and opening it must not make it the
// controlling terminal of a host that has none (a daemon, a session leader).
TEST_F(DynamicLibraryVersionTest, ATerminalAtThePathDoesNotBecomeTheHostsTerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "this system gives no pseudo-terminal";
  }
  const std::string terminal = ptsname(master);
  // The session change and any terminal gained stay in the child, so the test runner keeps its own
  // session.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A new session has no controlling terminal until it opens one.
    if (setsid() < 0) _exit(2);
    PackageVersion version;
    const bool read = GetDynamicLibraryVersion(terminal, version, nullptr);
    // /dev/tty can be opened only by a process that has a controlling terminal, so success here
    // shows that the call above acquired one.
    const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY);
    // The result travels as the exit status, 0 when neither happened. _exit() leaves out the exit
    // handlers and the buffered output copied from the parent.
    _exit(read ? 3 : tty >= 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the terminal became the host's; 3: it was read";
}

}  // namespace
