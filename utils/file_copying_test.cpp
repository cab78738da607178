#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/file_utils.h"
#include "utils/file_utils_test_fixture.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

using namespace testsupport;

TEST_F(FileUtilsTest, CopyFileCopiesFilesAndFoldersIntoNewParents) {
  write("src.txt", "content");
  write("tree/a", "1");
  write("tree/sub/b", "2");
  EXPECT_TRUE(CopyFileFromSourceToDestination(at("src.txt"), at("new/parent/dst.txt"), false,
                                              mLog.asArg()));
  EXPECT_EQ(read("new/parent/dst.txt"), "content");
  EXPECT_TRUE(CopyFileFromSourceToDestination(at("tree"), at("copy"), false, mLog.asArg()));
  EXPECT_EQ(read("copy/a"), "1");
  EXPECT_EQ(read("copy/sub/b"), "2");
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, CopyFileOntoExistingDestinationFailsWithoutOverwrite) {
  write("src", "new");
  write("dst", "old");
  write("tree/a", "1");
  write("existing/keep", "k");
  struct Case {
    std::string source, destination;
  };
  const std::vector<Case> cases = {
      {at("src"), at("dst")},
      {at("tree"), at("existing")},
      {at("missing"), at("fresh")},
  };
  for (const Case& c : cases) {
    mLog.clear();
    EXPECT_FALSE(CopyFileFromSourceToDestination(c.source, c.destination, false, mLog.asArg()))
        << c.source;
    ASSERT_EQ(mLog.lines().size(), 1u) << c.source;
    EXPECT_EQ(mLog.lines()[0].level, 50);
    EXPECT_EQ(mLog.lines()[0].message, "Error Failed to copy src file '" + c.source +
                                           "' to dst file '" + c.destination + "'.");
  }
  EXPECT_EQ(read("dst"), "old");
  EXPECT_FALSE(exists("existing/a"));
  EXPECT_FALSE(exists("fresh"));
}

TEST_F(FileUtilsTest, CopyFileWithOverwriteReplacesAFileDestination) {
  write("src", "new");
  write("dst", "old");
  EXPECT_TRUE(CopyFileFromSourceToDestination(at("src"), at("dst"), true, mLog.asArg()));
  EXPECT_EQ(read("dst"), "new");

  write("full/inner", "x");
  EXPECT_FALSE(CopyFileFromSourceToDestination(at("src"), at("full"), true, mLog.asArg()));
  EXPECT_EQ(mLog.messages(), Lines{"Unable to delete destination file '" + at("full") + "'."});
  EXPECT_EQ(read("full/inner"), "x");
}

// A copy onto the source itself would delete it first and then find nothing
// to copy; it changes nothing and fails instead.
TEST_F(FileUtilsTest, CopyFileOntoItselfChangesNothing) {
  write("d/precious", "keep me");
  ASSERT_EQ(link(at("d/precious").c_str(), at("d/hardlink").c_str()), 0);
  fs::create_symlink(at("d/precious"), at("d/symlink"));
  const Lines destinations = {at("d/./precious"), at("d//precious"), at("d/../d/precious"),
                              at("d/hardlink"), at("d/symlink")};
  for (const std::string& destination : destinations) {
    for (bool overwrite : {true, false}) {
      mLog.clear();
      EXPECT_FALSE(
          CopyFileFromSourceToDestination(at("d/precious"), destination, overwrite, mLog.asArg()))
          << destination;
      EXPECT_EQ(read("d/precious"), "keep me") << destination;
      EXPECT_EQ(mLog.messages(), Lines{"Error Failed to copy src file '" + at("d/precious") +
                                       "' to dst file '" + destination + "'."})
          << destination;
    }
  }
}

TEST_F(FileUtilsTest, CopyFolderIntoItselfIsRefusedBeforeAnythingIsMade) {
  write("tree/a", "1");
  write("tree/sub/b", "2");
  fs::create_directory_symlink(at("tree/sub"), at("sublink"));
  const Lines destinations = {at("tree/sub/copy"), at("tree/new/deeper/copy"), at("tree/./copy"),
                              at("sublink/copy"), at("tree")};
  for (const std::string& destination : destinations) {
    EXPECT_FALSE(CopyFileFromSourceToDestination(at("tree"), destination, true, mLog.asArg()))
        << destination;
  }
  Lines paths;
  for (const auto& entry : fs::recursive_directory_iterator(at("tree"))) {
    paths.push_back(entry.path().string().substr(at("tree").size()));
  }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (Lines{"/a", "/sub", "/sub/b"}));

  // Beside the folder, and into a folder whose name only begins alike, is fine.
  EXPECT_TRUE(CopyFileFromSourceToDestination(at("tree"), at("tree2/copy"), false, nullptr));
  EXPECT_EQ(read("tree2/copy/sub/b"), "2");
}

TEST_F(FileUtilsTest, CopyFolderCopiesLinksAsLinksAndKeepsModes) {
  write("tree/file", "x");
  write("tree/dir/inner", "y");
  ASSERT_TRUE(SetMode(at("tree/file"), 0640));
  fs::create_directory_symlink("..", at("tree/dir/up"));
  ASSERT_TRUE(CopyFileFromSourceToDestination(at("tree"), at("copy"), false, nullptr));
  EXPECT_EQ(read("copy/dir/inner"), "y");
  EXPECT_TRUE(fs::is_symlink(at("copy/dir/up")));
  EXPECT_EQ(fs::read_symlink(at("copy/dir/up")), "..");
  struct stat st;
  ASSERT_EQ(stat(at("copy/file").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ASSERT_EQ(mkfifo(at("tree/fifo").c_str(), 0644), 0);
  EXPECT_FALSE(CopyFileFromSourceToDestination(at("tree"), at("copy2"), false, nullptr));
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
