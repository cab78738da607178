#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "utils/file_utils.h"
#include "utils/file_utils_test_support.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

using namespace testsupport;

TEST_F(FileUtilsTest, CreateFileWithContentAtPathWritesEveryByte) {
  const std::string bytes("a\0b\n\xff", 5);
  EXPECT_TRUE(CreateFileWithContentAtPath(at("file"), bytes, mLog.asArg()));
  EXPECT_EQ(read("file"), bytes);
  EXPECT_TRUE(CreateFileWithContentAtPath(at("file"), "", mLog.asArg()));
  EXPECT_EQ(read("file"), "");
  EXPECT_EQ(names(), Lines{"file"});
  EXPECT_FALSE(CreateFileWithContentAtPath("", "x", mLog.asArg()));
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, CreateFileWithContentAtPathGetsTheUsualMode) {
  ScopedUmask mask(022);
  ASSERT_TRUE(CreateFileWithContentAtPath(at("file"), "x", nullptr));
  struct stat st;
  ASSERT_EQ(stat(at("file").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(FileUtilsTest, CreateFileWithContentAtPathFailureLeavesNoTrace) {
  write("folder/inside", "i");
  EXPECT_FALSE(CreateFileWithContentAtPath(at("folder"), "x", nullptr));
  EXPECT_EQ(read("folder/inside"), "i");
  EXPECT_FALSE(CreateFileWithContentAtPath(at("missing/file"), "x", nullptr));
  EXPECT_EQ(names(), Lines{"folder"});
}

TEST_F(FileUtilsTest, CreateFileWithContentAtPathKeepsOldFileWhenFolderIsReadOnly) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  write("ro/file", "old");
  ASSERT_TRUE(SetMode(at("ro"), 0555));
  EXPECT_FALSE(CreateFileWithContentAtPath(at("ro/file"), "new", nullptr));
  EXPECT_EQ(read("ro/file"), "old");
  ASSERT_TRUE(SetMode(at("ro"), 0755));
  EXPECT_EQ(fs::directory_iterator(at("ro"))->path().filename(), "file");
}

// A file-size limit makes the write itself fail, for the superuser too.
TEST_F(FileUtilsTest, CreateFileWithContentAtPathKeepsOldFileWhenTheWriteFails) {
  write("file", "old");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = CreateFileWithContentAtPath(at("file"), "longer than four bytes", nullptr);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(read("file"), "old");
  EXPECT_EQ(names(), Lines{"file"});
}

// The replacement of a private file stays private.
TEST_F(FileUtilsTest, CreateFileWithContentAtPathKeepsTheOldFilesMode) {
  ScopedUmask mask(022);
  for (mode_t mode : {0600, 0640, 0755, 0444}) {
    write("file", "old");
    ASSERT_TRUE(SetMode(at("file"), static_cast<int>(mode)));
    ASSERT_TRUE(CreateFileWithContentAtPath(at("file"), "new", nullptr)) << mode;
    EXPECT_EQ(read("file"), "new");
    struct stat st;
    ASSERT_EQ(stat(at("file").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(st.st_uid, geteuid());
  }
  EXPECT_EQ(names(), Lines{"file"});
}

// The file that replaces a symbolic link is a new file: the mode of what
// the link names (a set-user-ID program, say) is not the old file's.
TEST_F(FileUtilsTest, CreateFileWithContentAtPathReplacesALinkWithAFileOfTheUsualMode) {
  ScopedUmask mask(022);
  write("program", "old");
  ASSERT_TRUE(SetMode(at("program"), 04755));
  fs::create_symlink(at("program"), at("link"));
  ASSERT_TRUE(CreateFileWithContentAtPath(at("link"), "new", nullptr));
  struct stat st;
  ASSERT_EQ(lstat(at("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(read("link"), "new");
  EXPECT_EQ(read("program"), "old");
}

// A writer that cannot give the replacement back to the old file's owner
// (group) owns it itself: the old file's set-user-ID (set-group-ID) bit
// would make it a set-id program of the writer's, with new content.
TEST_F(FileUtilsTest, CreateFileWithContentAtPathKeepsSetIdBitsOnlyWithTheirOwner) {
  if (geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  struct Case {
    const char* name;
    bool rootsFile;
    mode_t mode;
    mode_t replaced;
  };
  const std::vector<Case> cases = {
      {"roots-setuid", true, 04755, 0755}, {"roots-setgid", true, 02755, 0755},
      {"roots-both", true, 06750, 0750},   {"own-setuid", false, 04755, 04755},
      {"own-setgid", false, 02755, 02755}, {"roots-plain", true, 0644, 0644},
  };
  // With content, and without (a write of bytes by an unprivileged process
  // clears the bits by itself).
  const Lines contents = {"new", ""};
  for (const std::string& content : contents) {
    for (const Case& c : cases) write(content + c.name, "old");
  }
  handToOtherUser();
  for (const std::string& content : contents) {
    for (const Case& c : cases) {
      const std::string path = at(content + c.name);
      if (c.rootsFile) {
        ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
      }
      ASSERT_TRUE(SetMode(path, static_cast<int>(c.mode)));
    }
  }
  const std::string result = asOrdinaryUser([&] {
    std::string text;
    for (const std::string& content : contents) {
      for (const Case& c : cases) {
        const std::string path = at(content + c.name);
        struct stat st;
        text += CreateFileWithContentAtPath(path, content, nullptr) ? "" : " failed";
        text +=
            lstat(path.c_str(), &st) == 0 ? " " + std::to_string(st.st_mode & 07777) : " missing";
      }
    }
    return text;
  });
  std::string expected;
  for (size_t i = 0; i < contents.size(); ++i) {
    for (const Case& c : cases) expected += " " + std::to_string(c.replaced);
  }
  EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
