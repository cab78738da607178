#include "utils/file_walking.h"

#include <gtest/gtest.h>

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

// Each folder on the way down holds a descriptor: a chain of folders deeper
// than the bound fails the walk (and a copy through it) instead of taking
// them all.
TEST_F(FileUtilsListingTest, WalkDepthIsBounded) {
  struct Case {
    size_t depth;
    bool walks;
  };
  const std::vector<Case> cases = {{kMaxWalkDepth, true}, {kMaxWalkDepth + 1, false}};
  for (const Case& c : cases) {
    std::string chain = "chain" + std::to_string(c.depth);
    const std::string top = at(chain);
    for (size_t i = 0; i < c.depth; ++i) chain += "/d";
    fs::create_directories(at(chain));
    size_t entries = 0;
    WalkVisitor counting;
    counting.visit = [&](const WalkEntry&) { return ++entries, WalkStep::kContinue; };
    EXPECT_EQ(walkFolder(top, counting), c.walks) << c.depth;
    EXPECT_LE(entries, kMaxWalkDepth + 1) << c.depth;
    EXPECT_EQ(
        CopyFileFromSourceToDestination(top, at("copy" + std::to_string(c.depth)), false, nullptr),
        c.walks)
        << c.depth;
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
