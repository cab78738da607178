// The copy under an item that changes while it is copied (see
// file_race_test_support.h). Whatever is replaced on the source side, the
// copy holds what the walk looked at, or fails; it never holds the file a
// link put in its place. Whatever is replaced on the destination side,
// nothing of the copy lands where a link put in place of a folder it made
// leads, and a failed copy removes nothing but what it made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "utils/file_race_test_support.h"
#include "utils/file_utils.h"
#include "utils/file_utils_test_support.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

TEST_F(FileUtilsTest, CopyNeverFollowsALinkPutInPlaceOfWhatItCopies) {
  struct Case {
    const char* label;
    std::string source;       // what is copied, below the root
    std::string destination;  // below the root
    std::string copied;       // where the victim lands in the copy
    std::function<void()> change;
    bool copies;  // what the walk looked at reaches the copy
  };
  const std::vector<Case> cases = {
      {"the file copied by name", "lone/victim", "out/victim", "out/victim",
       [this] {
         fs::remove(at("lone/victim"));
         fs::create_symlink(at("secret/victim"), at("lone/victim"));
       },
       false},
      {"a file of the folder copied", "tree", "out", "out/victim",
       [this] {
         fs::remove(at("tree/victim"));
         fs::create_symlink(at("secret/victim"), at("tree/victim"));
       },
       false},
      {"the folder on the way to a file of the copied folder", "deep", "out", "out/sub/victim",
       [this] {
         fs::rename(at("deep/sub"), at("moved"));
         fs::create_symlink(at("secret"), at("deep/sub"));
       },
       true},
      {"the folder on the way to the file copied by name", "way/sub/victim", "out/victim",
       "out/victim",
       [this] {
         fs::rename(at("way/sub"), at("moved"));
         fs::create_directory_symlink(at("secret"), at("way/sub"));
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
    write("way/sub/victim", "public");
    gBeforeVictimOpens = c.change;
    const bool copied =
        CopyFileFromSourceToDestination(at(c.source), at(c.destination), false, nullptr);
    EXPECT_FALSE(gBeforeVictimOpens) << c.label << ": the victim was never opened";
    EXPECT_NE(read(c.copied), "SECRET") << c.label;
    EXPECT_EQ(copied, c.copies) << c.label;
    if (c.copies) {
      EXPECT_EQ(read(c.copied), "public") << c.label;
    }
    fs::remove_all(at("deep"));
    fs::remove_all(at("way"));
    fs::remove_all(at("tree"));
    fs::remove_all(at("lone"));
  }
}

TEST_F(FileUtilsTest, CopyMakesEveryItemInTheFoldersItMade) {
  struct Case {
    const char* label;
    std::string destination;  // below the root
    std::string swapped;      // the folder the copy made, replaced by a link
  };
  const std::vector<Case> cases = {
      {"a folder below the copy", "out", "out/victim"},
      {"the copy's own folder", "dest/victim", "dest/victim"},
      {"a folder made on the way to the copy", "dest/victim/out", "dest/victim"},
  };
  write("tree/victim/file", "public");
  write("tree/victim/sub/deep", "public");
  write("tree/top", "public");
  for (const Case& c : cases) {
    makeFolder("secret");
    makeFolder("dest");
    gAfterVictimFolderMade = [this, c] {
      fs::rename(at(c.swapped), at("moved"));
      fs::create_directory_symlink(at("secret"), at(c.swapped));
    };
    EXPECT_FALSE(
        CopyFileFromSourceToDestination(at("tree"), at(c.destination), false, mLog.asArg()))
        << c.label;
    EXPECT_FALSE(gAfterVictimFolderMade) << c.label << ": the folder was never made";
    EXPECT_TRUE(fs::is_empty(at("secret"))) << c.label;
    EXPECT_FALSE(exists("out")) << c.label << ": the failed copy left its folder";
    fs::remove_all(at("moved"));
    fs::remove_all(at("secret"));
    fs::remove_all(at("dest"));
  }
}

// The copy with overwrite deletes the old destination in the folder it
// looked at and copies into that same folder: a link put in place of that
// folder, leading to the source's own, just before the deletion, never has
// the source deleted.
TEST_F(FileUtilsTest, CopyWithOverwriteNeverDeletesItsSource) {
  write("src/victim", "source");
  write("shared/x/victim", "old");
  gBeforeVictimRemoved = [this] {
    fs::rename(at("shared/x"), at("moved"));
    fs::create_directory_symlink(at("src"), at("shared/x"));
  };
  EXPECT_TRUE(
      CopyFileFromSourceToDestination(at("src/victim"), at("shared/x/victim"), true, mLog.asArg()));
  EXPECT_FALSE(gBeforeVictimRemoved) << "the old destination was never deleted";
  EXPECT_EQ(read("src/victim"), "source");
  EXPECT_EQ(read("moved/victim"), "source");
  EXPECT_TRUE(mLog.lines().empty());
}

// A copy that fails removes the folder it made, and only that: a full folder
// put in its place just after the copy has looked at it keeps what it holds.
TEST_F(FileUtilsTest, AFailedCopyRemovesOnlyTheFolderItMade) {
  write("tree/a", "1");
  ASSERT_EQ(mkfifo(at("tree/fifo").c_str(), 0644), 0);
  write("full/precious", "keep me");
  makeFolder("out");
  gAfterVictimStatted = [this] {
    fs::rename(at("out/victim"), at("moved"));
    fs::rename(at("full"), at("out/victim"));
  };
  EXPECT_FALSE(CopyFileFromSourceToDestination(at("tree"), at("out/victim"), false, nullptr));
  EXPECT_FALSE(gAfterVictimStatted) << "the copy's folder was never looked at";
  EXPECT_EQ(read("out/victim/precious"), "keep me");
  EXPECT_TRUE(fs::is_empty(at("moved")));
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
