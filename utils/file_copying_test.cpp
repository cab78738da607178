#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "utils/file_utils.h"
#include "utils/file_utils_test_support.h"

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
// to copy; it changes nothing and fails instead. The source is its own
// directory entry, however its folder is reached, and a link given as
// source is copied onto the entry it leads to.
TEST_F(FileUtilsTest, CopyFileOntoItselfChangesNothing) {
  write("d/precious", "keep me");
  fs::create_directory_symlink(at("d"), at("dlink"));
  const Lines destinations = {at("d/./precious"), at("d//precious"), at("d/../d/precious"),
                              at("dlink/precious")};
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

// Another name of the same file is not the source: a hard link or a
// symbolic link to it is replaced by the copy with overwrite, and the
// source stays as it is.
TEST_F(FileUtilsTest, CopyFileWithOverwriteReplacesAnotherNameOfTheSource) {
  write("d/precious", "keep me");
  struct stat source;
  ASSERT_EQ(stat(at("d/precious").c_str(), &source), 0);
  for (const char* name : {"d/hardlink", "d/symlink"}) {
    if (std::string(name) == "d/hardlink") {
      ASSERT_EQ(link(at("d/precious").c_str(), at(name).c_str()), 0);
    } else {
      fs::create_symlink(at("d/precious"), at(name));
    }
    mLog.clear();
    EXPECT_FALSE(CopyFileFromSourceToDestination(at("d/precious"), at(name), false, mLog.asArg()))
        << name;
    EXPECT_EQ(mLog.messages(), Lines{"Error Failed to copy src file '" + at("d/precious") +
                                     "' to dst file '" + at(name) + "'."})
        << name;
    EXPECT_TRUE(CopyFileFromSourceToDestination(at("d/precious"), at(name), true, mLog.asArg()))
        << name;
    struct stat copy;
    ASSERT_EQ(lstat(at(name).c_str(), &copy), 0) << name;
    EXPECT_TRUE(S_ISREG(copy.st_mode)) << name;
    EXPECT_NE(copy.st_ino, source.st_ino) << name;
    EXPECT_EQ(read(name), "keep me") << name;
    EXPECT_EQ(read("d/precious"), "keep me") << name;
  }
  // A link given as source is copied as a link: onto another name of the
  // file it leads to, too.
  fs::create_symlink(at("d/precious"), at("d/pointer"));
  EXPECT_TRUE(CopyFileFromSourceToDestination(at("d/pointer"), at("d/hardlink"), true, nullptr));
  EXPECT_EQ(fs::read_symlink(at("d/hardlink")), at("d/precious"));
  EXPECT_EQ(read("d/precious"), "keep me");
}

// A file that says it is large but takes little disk (its holes were never
// written) is copied with its holes: the copy takes as little.
TEST_F(FileUtilsTest, CopyFileKeepsTheHolesOfASparseFile) {
  constexpr off_t kApparent = 256 << 20;
  write("sparse", "head");
  {
    std::fstream file(at("sparse"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(kApparent / 2);
    file << "middle";
  }
  ASSERT_EQ(truncate(at("sparse").c_str(), kApparent), 0);
  struct stat source;
  ASSERT_EQ(stat(at("sparse").c_str(), &source), 0);
  if (source.st_blocks * 512 > (1 << 20)) GTEST_SKIP() << "this file system keeps no holes";

  ASSERT_TRUE(CopyFileFromSourceToDestination(at("sparse"), at("copy"), false, nullptr));
  struct stat copy;
  ASSERT_EQ(stat(at("copy").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_size, kApparent);
  EXPECT_LE(copy.st_blocks * 512, 1 << 20) << copy.st_blocks;
  std::ifstream in(at("copy"), std::ios::binary);
  char bytes[6] = {};
  in.read(bytes, 4);
  EXPECT_EQ(std::string(bytes, 4), "head");
  in.seekg(kApparent / 2 - 1);
  in.read(bytes, 6);
  EXPECT_EQ(std::string(bytes, 6), std::string("\0middl", 6));
  in.seekg(kApparent - 1);
  EXPECT_EQ(in.get(), 0);
}

// A copy is owned by the copier: another user's set-user-ID program must
// not become one of the copier's (root's, when an installer copies). The
// set-id bits stay only where the copy keeps the owner (the group) too.
TEST_F(FileUtilsTest, CopyKeepsSetIdBitsOnlyWithTheirOwner) {
  if (geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;
    mode_t copied;
  };
  const std::vector<Case> cases = {
      {"other-setuid", 04755, true, 0755}, {"other-setgid", 02755, true, 0755},
      {"other-both", 06750, true, 0750},   {"own-setuid", 04755, false, 04755},
      {"own-both", 06711, false, 06711},   {"other-plain", 0640, true, 0640},
  };
  const ScopedUmask mask(022);
  for (const Case& c : cases) {
    write(std::string("files/") + c.name, "x");
    makeFolder(std::string("folders/") + c.name);
  }
  for (const Case& c : cases) {
    for (const std::string kind : {"files/", "folders/"}) {
      const std::string item = at(kind + c.name);
      if (c.otherOwner) {
        ASSERT_EQ(chown(item.c_str(), kOtherUser, kOtherGroup), 0);
      }
      ASSERT_EQ(chmod(item.c_str(), c.mode), 0);
    }
  }
  // Each folder on its own, and inside a copied tree.
  ASSERT_TRUE(CopyFileFromSourceToDestination(at("folders"), at("tree"), false, nullptr));
  for (const Case& c : cases) {
    ASSERT_TRUE(CopyFileFromSourceToDestination(
        at(std::string("files/") + c.name), at(std::string("copies/") + c.name), false, nullptr));
    ASSERT_TRUE(CopyFileFromSourceToDestination(at(std::string("folders/") + c.name),
                                                at(std::string("folder-copies/") + c.name), false,
                                                nullptr));
    for (const std::string copy : {"copies/", "folder-copies/", "tree/"}) {
      struct stat st;
      ASSERT_EQ(stat(at(copy + c.name).c_str(), &st), 0);
      // A folder's mode is as the umask leaves it.
      const mode_t expected = copy == "copies/" ? c.copied : c.copied & ~mode_t{022};
      EXPECT_EQ(st.st_mode & 07777, expected) << copy << c.name;
      EXPECT_EQ(st.st_uid, 0u) << copy << c.name;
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

// A link given as source is copied as a link, also one to a folder: into
// that folder is no copy of a folder into itself.
TEST_F(FileUtilsTest, CopyFileCopiesALinkToAFolderIntoThatFolder) {
  write("tree/sub/b", "2");
  fs::create_directory_symlink(at("tree"), at("treelink"));
  for (const char* destination : {"tree/treelink", "tree/sub/deeper/treelink"}) {
    EXPECT_TRUE(
        CopyFileFromSourceToDestination(at("treelink"), at(destination), false, mLog.asArg()))
        << destination;
    EXPECT_TRUE(fs::is_symlink(at(destination))) << destination;
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(at(destination), error), at("tree")) << destination;
  }
  EXPECT_TRUE(mLog.lines().empty());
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

// A folder the copier may not read would be left out: the copy fails with
// its failure line, as it does for a file it cannot read, and leaves
// nothing behind.
TEST_F(FileUtilsTest, CopyFolderFailsOnAFolderItCannotRead) {
  write("tree/a", "1");
  write("tree/closed/secret", "2");
  write("tree/z/b", "3");
  ASSERT_TRUE(SetMode(at("tree/closed"), 0));
  handToOtherUser();
  const std::string result = asOrdinaryUser([this] {
    const bool copied =
        CopyFileFromSourceToDestination(at("tree"), at("copy"), false, mLog.asArg());
    std::string text = copied ? "copied" : "failed";
    for (const std::string& line : mLog.messages()) text += "|" + line;
    return text + (exists("copy") ? "|left copy" : "");
  });
  SetMode(at("tree/closed"), 0755);
  if (geteuid() != 0 && result == "copied") GTEST_SKIP() << "permissions do not bind this user";
  EXPECT_EQ(result, "failed|Error Failed to copy src file '" + at("tree") + "' to dst file '" +
                        at("copy") + "'.");
}

// Read-only folders are copied with their modes: each is made writable for
// the copy, filled, and given its mode afterwards. A copy that fails
// removes what it made, read-only folders included, so that it can be
// tried again.
TEST_F(FileUtilsTest, CopyFolderFillsReadOnlyFoldersAndAFailedCopyLeavesNothing) {
  write("tree/ro/file", "1");
  write("tree/ro/inner/deep", "2");
  write("tree/z/b", "3");
  ASSERT_EQ(mkfifo(at("tree/z/fifo").c_str(), 0644), 0);
  for (const char* folder : {"tree/ro/inner", "tree/ro"}) ASSERT_TRUE(SetMode(at(folder), 0555));
  handToOtherUser();
  const std::string result = asOrdinaryUser([this] {
    std::string text;
    const ScopedUmask mask(022);
    text += CopyFileFromSourceToDestination(at("tree"), at("copy"), false, nullptr) ? "copied"
                                                                                    : "failed";
    text += exists("copy") ? " left" : " clean";
    unlink(at("tree/z/fifo").c_str());
    text += CopyFileFromSourceToDestination(at("tree"), at("copy"), false, nullptr) ? " copied"
                                                                                    : " failed";
    struct stat st;
    for (const char* folder : {"copy/ro", "copy/ro/inner"}) {
      text += stat(at(folder).c_str(), &st) == 0 ? " " + std::to_string(st.st_mode & 07777)
                                                 : " missing";
    }
    return text + " " + read("copy/ro/file") + read("copy/ro/inner/deep");
  });
  for (const char* folder : {"tree/ro", "tree/ro/inner", "copy/ro", "copy/ro/inner"}) {
    chmod(at(folder).c_str(), 0755);
  }
  EXPECT_EQ(result, "failed clean copied 365 365 12");  // 365 is 0555
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
