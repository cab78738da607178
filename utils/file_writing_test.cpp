#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "utils/file_utils.h"
#include "utils/file_utils_test_fixture.h"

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

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
