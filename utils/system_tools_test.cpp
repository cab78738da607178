/*
 * Tests disk image mounting and unmounting, folder copying, the lookup of a bundle's executable
 * and the reading of library versions, each test in a temporary folder of its own. A shell script
 * plays hdiutil or ditto: the test writes the wanted exit status and output into files, the called
 * function runs the script, and the test reads back the arguments that the script recorded. The
 * tool paths are state of the whole process, so they are put back after each test. Bundles and
 * Mach-O images are built around property lists that range from well-formed to hostile.
 */
#include "utils/system_tools.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/recording_logger.h"
#include "utils/macho_image_test_support.h"
#include "utils/property_list.h"

namespace {

using namespace BriselUtils::FileUtils;
using StringUtils::PackageVersion;
using testsupport::MachOImage;

// A file that cannot be opened reads as an empty string, so argsOf() gives an empty list for a
// tool that did not run.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The unnamed stream is closed at the end of the statement, so the bytes are in the file before a
// script or the code under test opens it. Older content is replaced.
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Two lines that both end in a newline give two elements and an empty text gives none, because
// getline() adds no empty line after the last newline. An argument that itself held a newline
// would count as two.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A temporary folder per test; tools are played by shell scripts written into
// it that record their arguments (one file per first argument) and exit with
// the status the test left in "status.<first argument>".
class SystemToolsTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/system_tools_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }

  void TearDown() override {
    // The setters outlive the test, and a path left pointing into the removed folder would make
    // later tests in the process start a tool that is gone.
    SetHdiutilPath("/usr/bin/hdiutil");
    SetDittoPath("/usr/bin/ditto");
    std::system(("rm -rf '" + mDir + "'").c_str());
  }

  // Writes the fake tool; `extra` runs before it exits.
  std::string writeTool(const std::string& name, const std::string& extra = "") {
    const std::string path = mDir + "/" + name;
    // The script empties its args file at each start and then writes one argument per line, so a
    // record covers the last run only. The status file is read when the script runs, so a test can
    // change it between calls without writing the tool again; without one the script exits with 0.
    // Since `extra` comes after the recording, a script that kills itself still leaves its
    // arguments.
    writeFile(path,
              "#!/bin/sh\n"
              "d='" +
                  mDir +
                  "'\n"
                  ": > \"$d/args.$1\"\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/args.$1\"; done\n"
                  "[ \"$1\" = info ] || echo 'noise on stdout'\n"
                  "echo 'noise on stderr' >&2\n"
                  "if [ \"$1\" = info ]; then cat \"$d/info.out\"; fi\n" +
                  extra +
                  "if [ -f \"$d/status.$1\" ]; then exit $(cat \"$d/status.$1\"); fi\n"
                  "exit 0\n");
    EXPECT_EQ(chmod(path.c_str(), 0755), 0);
    return path;
  }

  void useFakeHdiutil(const std::string& extra = "") {
    SetHdiutilPath(writeTool("hdiutil", extra));
  }
  void setStatus(const std::string& subcommand, int status) {
    writeFile(mDir + "/status." + subcommand, std::to_string(status));
  }
  void setInfo(const std::string& output) { writeFile(mDir + "/info.out", output); }
  // The first element is the subcommand itself, because the script records all its arguments. For
  // ditto the first argument is "--noqtn", and that is the name to ask for.
  std::vector<std::string> argsOf(const std::string& subcommand) {
    return linesOf(readFile(mDir + "/args." + subcommand));
  }
  // True if the tool ran at any time since the record was last removed; a loop that asks again has
  // to delete the file first.
  bool ran(const std::string& subcommand) { return exists(mDir + "/args." + subcommand); }

  std::string mDir;
  testhost::RecordingLogger mLog;
};

// Logged when attaching fails, also if the search for an existing mount then succeeds.
const char* const kNote = "NOTE Failed to mount the package dmg. checking if already mounted...";
// Expected in addition when the info command itself fails or cannot be started; output that is
// merely unusable leaves kNote as the one line.
const char* const kNotFound = "Error Failed to find the already mounted location ....";

// The body is inserted unescaped, so tests can pass in broken markup or a character reference to
// NUL.
std::string plistDocument(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
         "</plist>\n";
}

std::string imageEntry(const std::string& imagePath, const std::string& entities) {
  return "<dict><key>image-path</key><string>" + imagePath + "</string><key>system-entities</key>" +
         entities + "</dict>";
}

std::string infoWithImages(const std::string& images) {
  return plistDocument("<dict><key>framework</key><string>1</string><key>images</key><array>" +
                       images + "</array></dict>");
}

// The first entity has no mount point and the next two have one, so the expected /Volumes/Existing
// shows that the first mount point in the array is taken.
const std::string kMountedEntities =
    "<array><dict><key>dev-entry</key><string>/dev/disk4</string></dict>"
    "<dict><key>dev-entry</key><string>/dev/disk4s1</string>"
    "<key>mount-point</key><string>/Volumes/Existing</string></dict>"
    "<dict><key>mount-point</key><string>/Volumes/Second</string></dict></array>";

TEST_F(SystemToolsTest, MountAttachesWithTheToolsArguments) {
  useFakeHdiutil();
  std::string actual = "old";
  bool mountedHere = false;
  // Spaces and a command substitution in the name show whether the path reaches the tool as one
  // plain argument. A shell on the way would create "oops" in the working directory, which the
  // relative path below looks for.
  const std::string image = mDir + "/my image $(touch oops).dmg";
  EXPECT_TRUE(MountDmgAtPath(image, "/Volumes/Wanted 1", actual, mountedHere, mLog.asArg()));
  EXPECT_EQ(actual, "/Volumes/Wanted 1");
  EXPECT_TRUE(mountedHere);
  const std::vector<std::string> expected = {
      "attach",      image,       "-noverify", "-noautoopen", "-nobrowse",
      "-noautofsck", "-readonly", "-quiet",    "-mountpoint", "/Volumes/Wanted 1"};
  EXPECT_EQ(argsOf("attach"), expected);
  EXPECT_FALSE(ran("info"));
  EXPECT_FALSE(exists("oops"));
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(SystemToolsTest, MountFindsAnExistingMountOfTheSameImage) {
  useFakeHdiutil();
  setStatus("attach", 1);
  // The wanted entry comes last, after another image, an element that is no dictionary and an
  // image path that is no string, none of which may stop the search. Its path and the requested
  // one differ as text, and both reduce to /Users/me/Downloads/Package.dmg.
  setInfo(infoWithImages(imageEntry("/Users/other.dmg", kMountedEntities) +
                         "<string>not a dictionary</string>" +
                         "<dict><key>image-path</key><integer>3</integer></dict>" +
                         imageEntry("/Users/me/./Downloads//Package.dmg", kMountedEntities)));
  std::string actual = "old";
  // Starts as true so that the false expected below can only come from the call: an image that was
  // already mounted is not reported as mounted here.
  bool mountedHere = true;
  EXPECT_TRUE(MountDmgAtPath("/Users/me/Downloads/./Package.dmg", "/Volumes/Wanted", actual,
                             mountedHere, mLog.asArg()));
  EXPECT_EQ(actual, "/Volumes/Existing");
  EXPECT_FALSE(mountedHere);
  EXPECT_EQ(argsOf("info"), (std::vector<std::string>{"info", "-plist"}));
  ASSERT_EQ(mLog.lines().size(), 1u);
  EXPECT_EQ(mLog.lines()[0].level, 50);
  EXPECT_EQ(mLog.lines()[0].component, "FileUtils");
  EXPECT_EQ(mLog.lines()[0].message, kNote);
}

TEST_F(SystemToolsTest, MountFailsWhenNoExistingMountIsFound) {
  const std::string image = "/img/a.dmg";
  struct Case {
    const char* name;
    std::string info;
    int infoStatus;
    std::vector<std::string> logs;
  };
  // The first row holds a usable list but status 2, so the output of a failed tool is not used. In
  // "entities not an array" the same image follows again with good entities and the call still
  // fails: the search ends at the first entry whose path matches.
  const std::vector<Case> cases = {
      {"info fails", infoWithImages(imageEntry(image, kMountedEntities)), 2, {kNote, kNotFound}},
      {"not a plist", "this is not a property list", 0, {kNote}},
      {"empty output", "", 0, {kNote}},
      {"top level array", plistDocument("<array/>"), 0, {kNote}},
      {"images not an array", plistDocument("<dict><key>images</key><dict/></dict>"), 0, {kNote}},
      {"no such image", infoWithImages(imageEntry("/img/b.dmg", kMountedEntities)), 0, {kNote}},
      {"entities not an array",
       infoWithImages(imageEntry(image, "<string>x</string>") +
                      imageEntry(image, kMountedEntities)),
       0,
       {kNote}},
      {"no mount point",
       infoWithImages(imageEntry(image,
                                 "<array><dict><key>mount-point</key><integer>1</integer>"
                                 "</dict><string>/Volumes/x</string></array>")),
       0,
       {kNote}},
  };
  useFakeHdiutil();
  setStatus("attach", 1);
  for (const Case& c : cases) {
    setInfo(c.info);
    setStatus("info", c.infoStatus);
    mLog.clear();
    std::string actual = "old";
    bool mountedHere = true;
    EXPECT_FALSE(MountDmgAtPath(image, "/Volumes/W", actual, mountedHere, mLog.asArg())) << c.name;
    // On failure the path is emptied, while mountedHere keeps the value the caller put in.
    EXPECT_EQ(actual, "") << c.name;
    EXPECT_TRUE(mountedHere) << c.name;
    EXPECT_EQ(mLog.messages(), c.logs) << c.name;
  }
}

TEST_F(SystemToolsTest, MountReadsLargeInfoOutputToTheEnd) {
  useFakeHdiutil();
  setStatus("attach", 1);
  std::string images;
  for (int i = 0; i < 3000; ++i) {
    images += imageEntry("/img/other" + std::to_string(i) + ".dmg", kMountedEntities);
  }
  // The wanted image stands at the very end, so output cut off anywhere before it would make the
  // search fail.
  images += imageEntry("/img/last.dmg",
                       "<array><dict><key>mount-point</key><string>/Volumes/Last</string>"
                       "</dict></array>");
  setInfo(infoWithImages(images));
  // Guards the size that gives the test its meaning: more than 1 MiB is far beyond what a Linux
  // pipe holds by default, so a tool writing to a pipe cannot finish until its output is read, and
  // waiting for its exit first would hang.
  ASSERT_GT(readFile(mDir + "/info.out").size(), 1u << 20);
  std::string actual;
  bool mountedHere = true;
  EXPECT_TRUE(MountDmgAtPath("/img/last.dmg", "/Volumes/W", actual, mountedHere, nullptr));
  EXPECT_EQ(actual, "/Volumes/Last");
  EXPECT_FALSE(mountedHere);
}

TEST_F(SystemToolsTest, MountWithAMissingToolLogsBothFailures) {
  SetHdiutilPath(mDir + "/no-such-tool");
  std::string actual = "old";
  bool mountedHere = true;
  EXPECT_FALSE(MountDmgAtPath("/img/a.dmg", "/Volumes/W", actual, mountedHere, mLog.asArg()));
  EXPECT_EQ(actual, "");
  EXPECT_EQ(mLog.messages(), (std::vector<std::string>{kNote, kNotFound}));
}

TEST_F(SystemToolsTest, ToolsGetNoStrayDescriptorsAndTheirNoiseGoesNowhere) {
  const int stray = open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  ASSERT_GE(stray, 3);
  // The script looks at its own descriptors under /proc: the stray number must not exist, and
  // standard input must be closed or point to /dev/null. A finding becomes a file, since the
  // script's own output is expected to go nowhere.
  useFakeHdiutil("if [ -e /proc/$$/fd/" + std::to_string(stray) +
                 " ]; then echo leaked > \"$d/leaked.$1\"; fi\n"
                 "if [ -e /proc/$$/fd/0 ] && [ \"$(readlink /proc/$$/fd/0)\" != /dev/null ]; then "
                 "echo stdin > \"$d/leaked.$1\"; fi\n");
  setStatus("attach", 1);
  setInfo(infoWithImages(imageEntry("/img/a.dmg", kMountedEntities)));
  // The capture replaces the process's descriptors 1 and 2, so it would also see text from a tool
  // that inherited them.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  std::string actual;
  bool mountedHere = false;
  EXPECT_TRUE(MountDmgAtPath("/img/a.dmg", "/Volumes/W", actual, mountedHere, nullptr));
  EXPECT_TRUE(UnmountDmgAtPath("/Volumes/Existing", nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  close(stray);
  for (const char* subcommand : {"attach", "info", "detach"}) {
    // Without proof that the script ran, the absence of a leaked file would mean nothing.
    EXPECT_TRUE(ran(subcommand)) << subcommand;
    EXPECT_FALSE(exists(mDir + "/leaked." + subcommand)) << subcommand;
  }
}

TEST_F(SystemToolsTest, UnmountReportsTheToolsResult) {
  useFakeHdiutil();
  EXPECT_TRUE(UnmountDmgAtPath("/Volumes/My Disk", mLog.asArg()));
  EXPECT_EQ(argsOf("detach"), (std::vector<std::string>{"detach", "/Volumes/My Disk", "-quiet"}));
  EXPECT_TRUE(mLog.lines().empty());

  setStatus("detach", 16);
  EXPECT_FALSE(UnmountDmgAtPath("/dev/disk4", mLog.asArg()));
  ASSERT_EQ(mLog.lines().size(), 1u);
  EXPECT_EQ(mLog.lines()[0].level, 50);
  EXPECT_EQ(mLog.lines()[0].message, "Error Failed to unmount");
}

TEST_F(SystemToolsTest, UnmountFailsWhenTheToolIsKilled) {
  // The script ends by a signal and so has no exit status; this has to count as a failure and not
  // as status 0.
  useFakeHdiutil("kill -9 $$\n");
  EXPECT_FALSE(UnmountDmgAtPath("/Volumes/X", mLog.asArg()));
  EXPECT_EQ(mLog.messages(), (std::vector<std::string>{"Error Failed to unmount"}));
}

TEST_F(SystemToolsTest, CopyRunsTheToolOnlyForAnExistingFolder) {
  // The copy function takes no log argument, so the capture watches the global log, which must
  // stay empty for failures too.
  testhost::GlobalLogCapture capture;
  const std::string source = mDir + "/source dir";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  writeFile(mDir + "/file", "x");

  SetDittoPath(mDir + "/no-such-ditto");
  EXPECT_FALSE(utilCopySrcFolderToDstFolder(source, mDir + "/dst"));

  SetDittoPath(writeTool("ditto"));
  struct Case {
    std::string source;
    int status;
    bool expected, runs;
  };
  // Only the first two rows name a folder. A plain file, a path that does not exist and an empty
  // path must be turned down before the tool starts, so their status of 0 is not what decides.
  const std::vector<Case> cases = {
      {source, 0, true, true},
      {source, 1, false, true},
      {mDir + "/file", 0, false, false},
      {mDir + "/missing", 0, false, false},
      {"", 0, false, false},
  };
  for (const Case& c : cases) {
    // Removes the record of the row before; otherwise ran() would be true for the rows in which
    // the tool must not start.
    unlink((mDir + "/args.--noqtn").c_str());
    setStatus("--noqtn", c.status);
    EXPECT_EQ(utilCopySrcFolderToDstFolder(c.source, mDir + "/dst 2"), c.expected) << c.source;
    EXPECT_EQ(ran("--noqtn"), c.runs) << c.source;
    if (c.runs) {
      EXPECT_EQ(argsOf("--noqtn"), (std::vector<std::string>{"--noqtn", c.source, mDir + "/dst 2"}))
          << c.source;
    }
  }
  EXPECT_TRUE(capture.lines().empty());
}

std::string versionPlist(const std::string& value) {
  return plistDocument(
      "<dict><key>CFBundleName</key><string>Lib</string>"
      "<key>CFBundleVersion</key>" +
      value + "</dict>");
}

std::string versionText(const PackageVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) +
         "." + std::to_string(v.build);
}

// Uses the folder and the logger of the base but no fake tool. read() goes through readPath(), so
// both share the checks on the log.
class DynamicLibraryVersionTest : public SystemToolsTest {
 protected:
  // Writes `bytes` and reads the version with a preset 9.9.9.99; returns the
  // result and checks the one log line.
  bool read(const std::string& bytes, PackageVersion& version, const std::string& name) {
    const std::string path = mDir + "/lib.dylib";
    writeFile(path, bytes);
    return readPath(path, version, name);
  }

  bool readPath(const std::string& path, PackageVersion& version, const std::string& name) {
    // A part that the text does not have keeps its preset, so "3.1" gives 3.1.9.99.
    version = {9, 9, 9, 99};
    mLog.clear();
    const bool ok = GetDynamicLibraryVersion(path, version, mLog.asArg());
    EXPECT_EQ(mLog.lines().size(), 1u) << name;
    if (!mLog.lines().empty()) {
      EXPECT_EQ(mLog.lines()[0].level, ok ? 30 : 50) << name;
      EXPECT_EQ(mLog.lines()[0].component, "FileUtils") << name;
    }
    return ok;
  }

  std::string failedLine() {
    return "Error Failed to get the dylib " + mDir + "/lib.dylib  version";
  }
};

TEST_F(DynamicLibraryVersionTest, ReadsTheEmbeddedBundleVersion) {
  struct Case {
    std::vector<std::string> plists;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{versionPlist("<string>1.2.3</string>")}, "1.2.3.99"},
      {{versionPlist("<string>4.5.6.7.8</string>")}, "4.5.6.7"},
      {{versionPlist("<string>10</string>")}, "10.9.9.99"},
      // A segment without a version does not end the search.
      {{plistDocument("<dict/>"), versionPlist("<string>2.0.1</string>")}, "2.0.1.99"},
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

// A file that cannot be opened gives an empty string and no error, so a test that depends on the
// content has to check for that.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TESSALY_TESTDATA_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two tests read these files, one for version 4.2.1 and one for the executable "Sample App", so
// each file has to hold both.
const char* const kInfoPlistFixtures[] = {"Info.plist", "Info-bom.plist", "Info-utf16le.plist",
                                          "Info-utf16be.plist", "Info-binary.plist"};

// The list of an image as tools write it, in every encoding and form; a value
// the format allows anywhere in it (here an infinite real) is read too.
TEST_F(DynamicLibraryVersionTest, ReadsListsAsToolsWriteThem) {
  std::vector<std::pair<std::string, std::string>> lists;
  for (const char* name : kInfoPlistFixtures) lists.emplace_back(name, fixture(name));
  lists.emplace_back("infinite real",
                     plistDocument("<dict><key>Scale</key><real>+infinity</real>"
                                   "<key>CFBundleVersion</key><string>4.2.1</string></dict>"));
  for (const auto& [name, list] : lists) {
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
    MachOImage image({plistDocument("<dict/>"), good});
    if (c.namesWholeFile) {
      // For a file of N bytes, size N at offset 0 uses the budget up at once; adding the good list
      // would exceed N, so it stays unread.
      image.set(image.plistSection(0) + 40, 0);
      image.set(image.plistSection(0) + 36, static_cast<uint32_t>(image.bytes().size()));
    }
    PackageVersion version;
    EXPECT_EQ(read(image.bytes(), version, c.name), c.found) << c.name;
    EXPECT_EQ(versionText(version), c.found ? "1.2.3.99" : "9.9.9.99") << c.name;
  }
}

TEST_F(DynamicLibraryVersionTest, OtherFilesGiveNoVersion) {
  const std::string good = versionPlist("<string>1.2.3</string>");
  struct Case {
    const char* name;
    std::function<void(MachOImage&)> change;
  };
  // In the 32-bit Mach-O layout a segment command has 56 bytes and each section record 68. A
  // command size of 40 is therefore too short for the segment, a size of 56 leaves no room for
  // records, and 40 records would need 2720 bytes.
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
         // Renaming the segment keeps the reader from finding the good list, so only the end of
         // the file can stop a walk that is told to expect 0xFFFFFFFF commands.
         m.bytes().replace(m.segment(0) + 8, 6, "__DATA");
       }},
      {"tiny commands",
       [](MachOImage& m) {
         m.set(16, 0xFFFFFFFF);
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
         // The sum is exactly 2^32 and wraps to 0, which would pass a test for an end inside the
         // file.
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

  const std::vector<std::string> badPlists = {
      plistDocument("<array><string>1.2.3</string></array>"),
      plistDocument("<dict><key>CFBundleShortVersionString</key><string>1.2</string></dict>"),
      versionPlist("<integer>123</integer>"),
      "not a property list",
      std::string("\0\0\0\0", 4),
      plistDocument(std::string(20000, '<')),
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
  writeFile(empty, "");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // No process writes to it, and a blocking open for reading would wait for a writer without end.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string path, line;
  };
  // Only the first two paths fail to open. The empty file, the folder and the pipe do open and are
  // turned down at the next step, hence "map" in their messages.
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

class BundleTest : public SystemToolsTest {
 protected:
  // With a null `infoPlist` the bundle has a Contents folder but no Info.plist, while a pointer to
  // an empty string makes an empty file. Names must differ within a test, since mkdir() fails for
  // a folder that exists.
  std::string makeBundle(const std::string& name, const std::string* infoPlist) {
    const std::string bundle = mDir + "/" + name;
    EXPECT_EQ(mkdir(bundle.c_str(), 0755), 0);
    EXPECT_EQ(mkdir((bundle + "/Contents").c_str(), 0755), 0);
    if (infoPlist != nullptr) writeFile(bundle + "/Contents/Info.plist", *infoPlist);
    return bundle;
  }
};

TEST_F(BundleTest, ExecutablePathComesFromInfoPlist) {
  const std::string named = plistDocument(
      "<dict><key>CFBundleIdentifier</key><string>com.example.app</string>"
      "<key>CFBundleExecutable</key><string>Sample App</string></dict>");
  struct Case {
    std::string info;
    std::string expectedName;  // empty: no executable
  };
  // All five lists can be read, so the call returns true; a key that is absent, not a string or
  // empty, or a top level that is no dictionary, gives an empty path instead.
  const std::vector<Case> cases = {
      {named, "Sample App"},
      {plistDocument("<dict><key>CFBundleName</key><string>x</string></dict>"), ""},
      {plistDocument("<dict><key>CFBundleExecutable</key><true/></dict>"), ""},
      {plistDocument("<dict><key>CFBundleExecutable</key><string></string></dict>"), ""},
      {plistDocument("<array/>"), ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string bundle = makeBundle("B" + std::to_string(i++) + ".app", &c.info);
    std::string out = "old";
    EXPECT_TRUE(GetBundleExecutablePath(bundle, out)) << c.info;
    EXPECT_EQ(out, c.expectedName.empty() ? "" : bundle + "/Contents/MacOS/" + c.expectedName)
        << c.info;
  }
  // A list that cannot be read fails the call: it does not say that the
  // bundle names no executable.
  for (const std::string info : {"not a property list", "", "<plist><dict><key>k</key></plist>"}) {
    const std::string bundle = makeBundle("U" + std::to_string(i++) + ".app", &info);
    std::string out = "old";
    EXPECT_FALSE(GetBundleExecutablePath(bundle, out)) << info;
    EXPECT_EQ(out, "old") << info;
  }

  const std::string bundle = makeBundle("Std.app", &named);
  std::string out;
  // The "." and the trailing slash are gone from the result: it equals the path built from the
  // plain bundle name.
  EXPECT_TRUE(GetBundleExecutablePath(mDir + "/./Std.app/", out));
  EXPECT_EQ(out, bundle + "/Contents/MacOS/Sample App");
}

// The bundle of a list with a byte-order mark, in UTF-16 or holding a value
// the old reader did not know answered true with no executable.
TEST_F(BundleTest, ReadsInfoPlistsAsToolsWriteThem) {
  std::vector<std::pair<std::string, std::string>> lists;
  for (const char* name : kInfoPlistFixtures) lists.emplace_back(name, fixture(name));
  lists.emplace_back("infinities and NaN",
                     plistDocument("<dict><key>A</key><real>-infinity</real><key>B</key>"
                                   "<real>nan</real><key>CFBundleExecutable</key>"
                                   "<string>Sample App</string><key>C</key>"
                                   "<real>+infinity</real></dict>"));
  int i = 0;
  for (const auto& [name, list] : lists) {
    const std::string bundle = makeBundle("T" + std::to_string(i++) + ".app", &list);
    std::string out = "old";
    EXPECT_TRUE(GetBundleExecutablePath(bundle, out)) << name;
    EXPECT_EQ(out, bundle + "/Contents/MacOS/Sample App") << name;
  }
}

TEST_F(BundleTest, NonBundlesLeaveTheOutputAlone) {
  makeBundle("NoInfo.app", nullptr);
  const std::string infoFolder = makeBundle("InfoFolder.app", nullptr);
  // Info.plist exists here but is a folder, which has to fail like a bundle without the file.
  ASSERT_EQ(mkdir((infoFolder + "/Contents/Info.plist").c_str(), 0755), 0);
  writeFile(mDir + "/file.app", "x");
  const std::vector<std::string> paths = {mDir + "/NoInfo.app", infoFolder, mDir + "/file.app",
                                          mDir + "/missing.app", ""};
  for (const std::string& path : paths) {
    std::string out = "old";
    EXPECT_FALSE(GetBundleExecutablePath(path, out)) << path;
    EXPECT_EQ(out, "old") << path;
  }
}

// Even levels are dictionaries and odd ones arrays; the closing loop runs backwards so that the
// tags pair up. nested(2, "x") is a dictionary whose key k holds an array with x in it, and depth
// 0 gives `inner` alone.
std::string nested(int depth, const std::string& inner) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += i % 2 ? "<array>" : "<dict><key>k</key>";
  text += inner;
  for (int i = depth - 1; i >= 0; --i) text += i % 2 ? "</array>" : "</dict>";
  return text;
}

// A binary property list: a dictionary naming the executable, inside which an
// array holds `depth` nested arrays.
std::string binaryInfoPlist(int depth) {
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "CFBundleExecutable", plist_new_string("Bin"));
  plist_t inner = plist_new_array();
  // The parent owns what is added to it, so the one plist_free() of the root releases the whole
  // tree.
  plist_dict_set_item(root, "Nested", inner);
  // `inner` moves to the newest array each time, so the result is a chain: with the root and the
  // first array it has depth + 2 levels.
  for (int i = 0; i < depth; ++i) {
    plist_t next = plist_new_array();
    plist_array_append_item(inner, next);
    inner = next;
  }
  char* data = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &data, &length);
  std::string bytes(data, length);
  free(data);
  plist_free(root);
  return bytes;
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
    // The version stands in front of the nested part; getting false anyway shows that the list is
    // refused as a whole. At kMaxXmlPlistDepth - 1 the outer dictionary just fills the limit, and
    // one level more is too many.
    const std::string plist =
        plistDocument("<dict><key>CFBundleVersion</key><string>7.7</string><key>x</key>" +
                      nested(c.depth, "<string>deep</string>") + "</dict>");
    MachOImage image({plist});
    PackageVersion version;
    EXPECT_EQ(read(image.bytes(), version, std::to_string(c.depth)), c.expected) << c.depth;
  }
}

TEST_F(BundleTest, BinaryInfoPlistIsReadAndHostileNestingIsNot) {
  const std::string binary = binaryInfoPlist(100);
  const std::string bundle = makeBundle("Binary.app", &binary);
  std::string out;
  EXPECT_TRUE(GetBundleExecutablePath(bundle, out));
  EXPECT_EQ(out, bundle + "/Contents/MacOS/Bin");

  // 500 nested arrays make 502 levels and are accepted; the 600 below make 602 and are refused.
  const std::string allowedBinary = binaryInfoPlist(500);
  const std::string allowed = makeBundle("AllowedBinary.app", &allowedBinary);
  EXPECT_TRUE(GetBundleExecutablePath(allowed, out));
  EXPECT_EQ(out, allowed + "/Contents/MacOS/Bin");

  const std::string deepBinary = binaryInfoPlist(600);
  const std::string deep = makeBundle("DeepBinary.app", &deepBinary);
  // The earlier successful calls wrote to `out`, so it is reset to show that a failure leaves it
  // alone.
  out = "old";
  EXPECT_FALSE(GetBundleExecutablePath(deep, out));
  EXPECT_EQ(out, "old");

  const std::string deepXml =
      plistDocument("<dict><key>CFBundleExecutable</key><string>X</string><key>n</key>" +
                    nested(1000000, "") + "</dict>");
  const std::string deepText = makeBundle("DeepXml.app", &deepXml);
  out = "old";
  EXPECT_FALSE(GetBundleExecutablePath(deepText, out));
  EXPECT_EQ(out, "old");
}

TEST_F(SystemToolsTest, OperandsThatLookLikeOptionsReachTheToolsAsOperands) {
  useFakeHdiutil();
  std::string actual;
  bool mountedHere = false;
  EXPECT_TRUE(MountDmgAtPath("-image.dmg", "-mnt", actual, mountedHere, nullptr));
  EXPECT_EQ(actual, "-mnt");
  // A leading "./" names the same file and no longer looks like an option. The mount point above
  // is still reported as the caller wrote it.
  EXPECT_EQ(argsOf("attach")[1], "./-image.dmg");
  EXPECT_TRUE(UnmountDmgAtPath("-disk4", nullptr));
  EXPECT_EQ(argsOf("detach"), (std::vector<std::string>{"detach", "./-disk4", "-quiet"}));

  SetDittoPath(writeTool("ditto"));
  char* saved = getcwd(nullptr, 0);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(chdir(mDir.c_str()), 0);
  ASSERT_EQ(mkdir("-source", 0755), 0);
  // The result is kept until the working directory is restored, so that a failed expectation on it
  // comes after the way back.
  const bool copied = utilCopySrcFolderToDstFolder("-source", "-destination");
  EXPECT_EQ(chdir(saved), 0);
  free(saved);
  EXPECT_TRUE(copied);
  EXPECT_EQ(argsOf("--noqtn"),
            (std::vector<std::string>{"--noqtn", "./-source", "./-destination"}));
}

// Restores the host's SIGCHLD disposition however the test ends.
class IgnoredChildSignal {
 public:
  // While SIGCHLD is ignored the system discards the status of ended children and waitpid() fails,
  // so a caller that counts on waitpid() would lose the tool's result.
  IgnoredChildSignal() { mSaved = signal(SIGCHLD, SIG_IGN); }
  ~IgnoredChildSignal() { signal(SIGCHLD, mSaved); }

 private:
  void (*mSaved)(int);
};

TEST_F(SystemToolsTest, ToolsReportTheirStatusWhenTheHostIgnoresChildren) {
  IgnoredChildSignal ignored;
  useFakeHdiutil();
  std::string actual;
  bool mountedHere = false;
  EXPECT_TRUE(MountDmgAtPath("/img/a.dmg", "/Volumes/W", actual, mountedHere, mLog.asArg()));
  EXPECT_EQ(actual, "/Volumes/W");
  EXPECT_TRUE(mountedHere);
  EXPECT_TRUE(mLog.lines().empty());
  EXPECT_TRUE(UnmountDmgAtPath("/Volumes/W", mLog.asArg()));

  // The log is not cleared between the calls here, so the list compared at the end holds the lines
  // of this mount and of the failed unmount.
  setStatus("attach", 1);
  setInfo(infoWithImages(imageEntry("/img/a.dmg", kMountedEntities)));
  EXPECT_TRUE(MountDmgAtPath("/img/a.dmg", "/Volumes/W", actual, mountedHere, mLog.asArg()));
  EXPECT_EQ(actual, "/Volumes/Existing");
  EXPECT_FALSE(mountedHere);
  setStatus("detach", 1);
  EXPECT_FALSE(UnmountDmgAtPath("/Volumes/W", mLog.asArg()));
  EXPECT_EQ(mLog.messages(), (std::vector<std::string>{kNote, "Error Failed to unmount"}));
  // -1 means that no child is left. A tool still running would give 0, and __WALL includes
  // children that do not announce their end with SIGCHLD.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG | __WALL), -1);
}

// Hostile lists the tools or files may hold: a NUL inside a text, nesting
// hidden behind comments, objects named many times over.
std::vector<std::pair<const char*, std::string>> hostileLists(const std::string& key) {
  std::string binary = "bplist00";
  // Object 0 is a text; object i (1 to 27) an array naming object i - 1 twice.
  std::vector<uint32_t> offsets;
  // The text takes 2 bytes after the 8 of the header and each array 3, so the offsets run 8, 10,
  // 13 and so on, and the table starts at 8 + 2 + 81 = 91. They all fit in the single byte written
  // for each.
  offsets.push_back(static_cast<uint32_t>(binary.size()));
  binary += "\x51x";
  for (int i = 1; i <= 27; ++i) {
    offsets.push_back(static_cast<uint32_t>(binary.size()));
    // Both references name the object before, so each level doubles the count: object 1 stands for
    // 2 texts, object 2 for 4 and object 27 for 2^27, about 134 million, in a list of 151 bytes.
    binary += '\xA2';
    binary += static_cast<char>(i - 1);
    binary += static_cast<char>(i - 1);
  }
  const size_t table = binary.size();
  for (uint32_t offset : offsets) binary += static_cast<char>(offset);
  // 0x1C is the number of objects, 28, and 0x1B the index of the top one, 27; both depend on the
  // bound of the loop above.
  binary += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + '\x1C' +
            std::string(7, '\0') + '\x1B' + std::string(7, '\0') + static_cast<char>(table);
  std::string hidden;
  // A scan that does not know comments sees every array closed again and counts one level; a
  // parser skips the comments and has 200000 arrays open.
  for (int i = 0; i < 200000; ++i) hidden += "<array><!--</array>-->";
  // `key` is used for the NUL text only, so that this value sits where the caller's reader looks.
  // The other two must be refused for their shape alone.
  return {
      {"NUL in the text",
       plistDocument("<dict><key>" + key + "</key><string>1.2&#0;.3</string></dict>")},
      {"nesting behind comments", plistDocument(hidden)},
      {"2^27 nodes from 28 objects", binary},
  };
}

TEST_F(BundleTest, HostileInfoPlistsAreRefused) {
  int i = 0;
  for (const auto& [name, info] : hostileLists("CFBundleExecutable")) {
    const std::string bundle = makeBundle("H" + std::to_string(i++) + ".app", &info);
    std::string out = "old";
    // Refusal counts as an unreadable list, which gives false, and not as a list without an
    // executable, which would give true and an empty path.
    EXPECT_FALSE(GetBundleExecutablePath(bundle, out)) << name;
    EXPECT_EQ(out, "old") << name;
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

TEST_F(SystemToolsTest, HostileInfoOutputFindsNoMount) {
  useFakeHdiutil();
  setStatus("attach", 1);
  for (const auto& [name, info] : hostileLists("image-path")) {
    setInfo(info);
    std::string actual = "old";
    bool mountedHere = true;
    EXPECT_FALSE(MountDmgAtPath("/img/a.dmg", "/Volumes/W", actual, mountedHere, nullptr)) << name;
    EXPECT_EQ(actual, "") << name;
  }
  // A NUL inside the image path itself.
  setInfo(infoWithImages(imageEntry("/img/a.dmg&#0;x", kMountedEntities)));
  std::string actual;
  bool mountedHere = true;
  EXPECT_FALSE(MountDmgAtPath("/img/a.dmg", "/Volumes/W", actual, mountedHere, nullptr));
}

TEST_F(DynamicLibraryVersionTest, OnlyRegularFilesAreMapped) {
  const std::string fifo = mDir + "/pipe.dylib";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  PackageVersion version;
  EXPECT_FALSE(readPath(fifo, version, fifo));
  // The device is no regular file and delivers bytes without end. Only its line is compared below,
  // because readPath() clears the log before each call.
  EXPECT_FALSE(readPath("/dev/zero", version, "/dev/zero"));
  EXPECT_EQ(mLog.messages(), std::vector<std::string>{
                                 "Error Failed map the dylib /dev/zero while getting its version"});
}

}  // namespace
