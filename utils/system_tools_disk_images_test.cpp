// Disk images and folder copies (system_tools_disk_images.cpp), run with
// fake tools that record what they were given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/recording_logger.h"
#include "utils/system_tools.h"
#include "utils/system_tools_test_support.h"

namespace {

using namespace BriselUtils::FileUtils;
using testsupport::document;
using testsupport::exists;
using testsupport::hostileLists;
using testsupport::ReadFileBytes;
using testsupport::TemporaryFolderTest;
using testsupport::WriteFileBytes;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Tools are played by shell scripts written into the test's folder that
// record their arguments (one file per first argument) and exit with the
// status the test left in "status.<first argument>".
class SystemToolsTest : public TemporaryFolderTest {
 protected:
  void TearDown() override {
    SetHdiutilPath("/usr/bin/hdiutil");
    SetDittoPath("/usr/bin/ditto");
    TemporaryFolderTest::TearDown();
  }

  // Writes the fake tool; `extra` runs before it exits.
  std::string writeTool(const std::string& name, const std::string& extra = "") {
    const std::string path = mDir + "/" + name;
    WriteFileBytes(path,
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
    WriteFileBytes(mDir + "/status." + subcommand, std::to_string(status));
  }
  void setInfo(const std::string& output) { WriteFileBytes(mDir + "/info.out", output); }
  std::vector<std::string> argsOf(const std::string& subcommand) {
    return linesOf(ReadFileBytes(mDir + "/args." + subcommand));
  }
  bool ran(const std::string& subcommand) { return exists(mDir + "/args." + subcommand); }
};

const char* const kNote = "NOTE Failed to mount the package dmg. checking if already mounted...";
const char* const kNotFound = "Error Failed to find the already mounted location ....";

std::string imageEntry(const std::string& imagePath, const std::string& entities) {
  return "<dict><key>image-path</key><string>" + imagePath + "</string><key>system-entities</key>" +
         entities + "</dict>";
}

std::string infoWithImages(const std::string& images) {
  return document("<dict><key>framework</key><string>1</string><key>images</key><array>" + images +
                  "</array></dict>");
}

const std::string kMountedEntities =
    "<array><dict><key>dev-entry</key><string>/dev/disk4</string></dict>"
    "<dict><key>dev-entry</key><string>/dev/disk4s1</string>"
    "<key>mount-point</key><string>/Volumes/Existing</string></dict>"
    "<dict><key>mount-point</key><string>/Volumes/Second</string></dict></array>";

TEST_F(SystemToolsTest, MountAttachesWithTheToolsArguments) {
  useFakeHdiutil();
  std::string actual = "old";
  bool mountedHere = false;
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
  setInfo(infoWithImages(imageEntry("/Users/other.dmg", kMountedEntities) +
                         "<string>not a dictionary</string>" +
                         "<dict><key>image-path</key><integer>3</integer></dict>" +
                         imageEntry("/Users/me/./Downloads//Package.dmg", kMountedEntities)));
  std::string actual = "old";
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
  const std::vector<Case> cases = {
      {"info fails", infoWithImages(imageEntry(image, kMountedEntities)), 2, {kNote, kNotFound}},
      {"not a plist", "this is not a property list", 0, {kNote}},
      {"empty output", "", 0, {kNote}},
      {"top level array", document("<array/>"), 0, {kNote}},
      {"images not an array", document("<dict><key>images</key><dict/></dict>"), 0, {kNote}},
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
  images += imageEntry("/img/last.dmg",
                       "<array><dict><key>mount-point</key><string>/Volumes/Last</string>"
                       "</dict></array>");
  setInfo(infoWithImages(images));
  ASSERT_GT(ReadFileBytes(mDir + "/info.out").size(), 1u << 20);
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
  useFakeHdiutil("if [ -e /proc/$$/fd/" + std::to_string(stray) +
                 " ]; then echo leaked > \"$d/leaked.$1\"; fi\n"
                 "if [ -e /proc/$$/fd/0 ] && [ \"$(readlink /proc/$$/fd/0)\" != /dev/null ]; then "
                 "echo stdin > \"$d/leaked.$1\"; fi\n");
  setStatus("attach", 1);
  setInfo(infoWithImages(imageEntry("/img/a.dmg", kMountedEntities)));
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
  useFakeHdiutil("kill -9 $$\n");
  EXPECT_FALSE(UnmountDmgAtPath("/Volumes/X", mLog.asArg()));
  EXPECT_EQ(mLog.messages(), (std::vector<std::string>{"Error Failed to unmount"}));
}

TEST_F(SystemToolsTest, CopyRunsTheToolOnlyForAnExistingFolder) {
  testhost::GlobalLogCapture capture;
  const std::string source = mDir + "/source dir";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  WriteFileBytes(mDir + "/file", "x");

  SetDittoPath(mDir + "/no-such-ditto");
  EXPECT_FALSE(utilCopySrcFolderToDstFolder(source, mDir + "/dst"));

  SetDittoPath(writeTool("ditto"));
  struct Case {
    std::string source;
    int status;
    bool expected, runs;
  };
  const std::vector<Case> cases = {
      {source, 0, true, true},
      {source, 1, false, true},
      {mDir + "/file", 0, false, false},
      {mDir + "/missing", 0, false, false},
      {"", 0, false, false},
  };
  for (const Case& c : cases) {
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

TEST_F(SystemToolsTest, OperandsThatLookLikeOptionsReachTheToolsAsOperands) {
  useFakeHdiutil();
  std::string actual;
  bool mountedHere = false;
  EXPECT_TRUE(MountDmgAtPath("-image.dmg", "-mnt", actual, mountedHere, nullptr));
  EXPECT_EQ(actual, "-mnt");
  EXPECT_EQ(argsOf("attach")[1], "./-image.dmg");
  EXPECT_TRUE(UnmountDmgAtPath("-disk4", nullptr));
  EXPECT_EQ(argsOf("detach"), (std::vector<std::string>{"detach", "./-disk4", "-quiet"}));

  SetDittoPath(writeTool("ditto"));
  char* saved = getcwd(nullptr, 0);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(chdir(mDir.c_str()), 0);
  ASSERT_EQ(mkdir("-source", 0755), 0);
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

  setStatus("attach", 1);
  setInfo(infoWithImages(imageEntry("/img/a.dmg", kMountedEntities)));
  EXPECT_TRUE(MountDmgAtPath("/img/a.dmg", "/Volumes/W", actual, mountedHere, mLog.asArg()));
  EXPECT_EQ(actual, "/Volumes/Existing");
  EXPECT_FALSE(mountedHere);
  setStatus("detach", 1);
  EXPECT_FALSE(UnmountDmgAtPath("/Volumes/W", mLog.asArg()));
  EXPECT_EQ(mLog.messages(), (std::vector<std::string>{kNote, "Error Failed to unmount"}));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG | __WALL), -1);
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

}  // namespace
