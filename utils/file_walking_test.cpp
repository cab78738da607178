#include "utils/file_walking.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "utils/file_utils.h"
#include "utils/file_utils_test_support.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

using namespace testsupport;

class FileUtilsListingTest : public FileUtilsTest {
 protected:
  void SetUp() override {
    FileUtilsTest::SetUp();
    write("a.txt", "");
    write(".hidden.txt", "");
    write("sub/b.txt", "");
    write("sub/deep/c.txt", "");
    fs::create_directory_symlink(at("sub"), at("link"));
  }
};

TEST_F(FileUtilsListingTest, GetFilePathsAtPathListsTopFilesOrEverything) {
  Lines paths = {"kept"};
  EXPECT_TRUE(GetFilePathsAtPath(mRoot, paths, false, mLog.asArg()));
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths[0], "kept");
  paths.erase(paths.begin());
  EXPECT_EQ(relativeSorted(paths), (Lines{".hidden.txt", "a.txt"}));

  paths.clear();
  EXPECT_TRUE(GetFilePathsAtPath(mRoot + "/", paths, true, mLog.asArg()));
  EXPECT_EQ(relativeSorted(paths), (Lines{".hidden.txt", "a.txt", "link", "sub", "sub/b.txt",
                                          "sub/deep", "sub/deep/c.txt"}));

  paths.clear();
  EXPECT_TRUE(GetFilePathsAtPath(at("missing"), paths, true, mLog.asArg()));
  EXPECT_TRUE(GetFilePathsAtPath(at("a.txt"), paths, true, mLog.asArg()));
  EXPECT_TRUE(paths.empty());
  EXPECT_TRUE(mLog.lines().empty());
}

// A listing's result is true whatever it meets: a folder below that cannot
// be read lists itself, not what it holds, and the rest is still listed.
TEST_F(FileUtilsListingTest, GetFilePathsAtPathListsPastAFolderItCannotRead) {
  write("closed/inside.txt", "");
  write("z/after.txt", "");
  ASSERT_TRUE(SetMode(at("closed"), 0));
  handToOtherUser();
  const std::string result = asOrdinaryUser([this] {
    Lines paths;
    std::string text = GetFilePathsAtPath(mRoot, paths, true, nullptr) ? "true" : "false";
    for (const std::string& path : relativeSorted(paths)) text += " " + path;
    return text;
  });
  SetMode(at("closed"), 0755);
  if (geteuid() != 0 && result.find("inside.txt") != std::string::npos) {
    GTEST_SKIP() << "permissions do not bind this user";
  }
  EXPECT_EQ(result,
            "true .hidden.txt a.txt closed link sub sub/b.txt sub/deep sub/deep/c.txt z "
            "z/after.txt");
}

// A chain of `depth` folders named `name` below `top`, made level by level
// through descriptors: deep chains are longer than a path may be.
bool makeChain(const std::string& top, size_t depth, const std::string& name) {
  if (mkdir(top.c_str(), 0755) != 0) return false;
  int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; i < depth && folder >= 0; ++i) {
    const int next = mkdirat(folder, name.c_str(), 0755) == 0
                         ? openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1;
    close(folder);
    folder = next;
  }
  if (folder < 0) return false;
  close(folder);
  return true;
}

// Removes the deepest folder of such a chain, so that what is left is
// within the bound again.
bool cutChain(const std::string& top, size_t depth, const std::string& name) {
  int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; i + 1 < depth && folder >= 0; ++i) {
    const int next = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = next;
  }
  if (folder < 0) return false;
  const bool cut = unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
  close(folder);
  return cut;
}

// Every tree a path can name is walked, copied and deleted, however deep;
// an entry whose path below the walked folder is longer than a path may be
// fails the walk (and a copy through it) instead of taking memory that grows
// with the square of the depth.
TEST_F(FileUtilsListingTest, WalkTakesEveryTreeAPathCanName) {
  // The walk holds a descriptor of every folder on the way down, the copy
  // one more of every folder it made.
  const rlim_t needed = 3 * kMaxWalkDepth;
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur < needed) {
    limit.rlim_cur = std::min(needed, limit.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  if (limit.rlim_cur < needed)
    GTEST_SKIP() << "a walk this deep needs " << needed << " descriptors";
  struct Case {
    const char* label;
    size_t depth;
    std::string name;
    bool walks;
  };
  const std::string longName(255, 'n');
  const size_t longDepth = (kMaxWalkPathBytes + 1) / (longName.size() + 1);
  const std::vector<Case> cases = {
      {"one-byte names to the bound", kMaxWalkDepth, "d", true},
      {"one-byte names past the bound", kMaxWalkDepth + 1, "d", false},
      {"long names to the bound", longDepth, longName, true},
      {"long names past the bound", longDepth + 1, longName, false},
  };
  for (const Case& c : cases) {
    const std::string top = at(std::string("chain-") + c.label);
    ASSERT_TRUE(makeChain(top, c.depth, c.name)) << c.label;
    size_t entries = 0;
    WalkVisitor counting;
    counting.visit = [&](const WalkEntry& entry) {
      EXPECT_LE(entry.relative.size(), kMaxWalkPathBytes) << c.label;
      return ++entries, WalkStep::kContinue;
    };
    EXPECT_EQ(walkFolder(top, counting), c.walks) << c.label;
    EXPECT_EQ(entries, c.walks ? c.depth : c.depth - 1) << c.label;
    const std::string copy = at(std::string("copy-") + c.label);
    EXPECT_EQ(CopyFileFromSourceToDestination(top, copy, false, nullptr), c.walks) << c.label;
    if (c.walks) {
      EXPECT_TRUE(DeleteDirectoryAtPath(copy, true, nullptr, false)) << c.label;
    } else {
      EXPECT_FALSE(exists(std::string("copy-") + c.label)) << c.label;
      EXPECT_FALSE(DeleteDirectoryAtPath(top, true, nullptr, false)) << c.label;
      ASSERT_TRUE(cutChain(top, c.depth, c.name)) << c.label;
    }
    EXPECT_TRUE(DeleteDirectoryAtPath(top, true, nullptr, false)) << c.label;
  }
}

TEST_F(FileUtilsListingTest, GetFilePathsWithExtensionMatchesCaseSensitiveSuffix) {
  write("a.xml", "");
  write("b.XML", "");
  write(".xml", "");
  write("dot.", "");
  write("sub/c.xml", "");
  write("pack.xml/inner.txt", "");
  struct Case {
    std::string extension;
    bool recursive;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {"xml", false, {"a.xml"}},
      {".xml", false, {"a.xml"}},
      {"xml", true, {"a.xml", "pack.xml", "sub/c.xml"}},
      {"", false, {"dot."}},
      {"txt", true, {".hidden.txt", "a.txt", "pack.xml/inner.txt", "sub/b.txt", "sub/deep/c.txt"}},
  };
  for (const Case& c : cases) {
    Lines paths;
    EXPECT_TRUE(GetFilePathsWithExtensionAtPath(mRoot, c.extension, paths, c.recursive, nullptr))
        << c.extension;
    EXPECT_EQ(relativeSorted(paths), c.expected) << c.extension << " " << c.recursive;
  }
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
