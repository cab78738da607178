#include "utils/file_utils.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testing/recording_logger.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : mName(name) {
    const char* old = std::getenv(name);
    mHadOld = old != nullptr;
    if (mHadOld) mOld = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (mHadOld) {
      setenv(mName, mOld.c_str(), 1);
    } else {
      unsetenv(mName);
    }
  }

 private:
  const char* mName;
  bool mHadOld = false;
  std::string mOld;
};

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : mOld(umask(mask)) {}
  ~ScopedUmask() { umask(mOld); }

 private:
  mode_t mOld;
};

// Each test gets a fresh folder under /tmp, removed afterwards.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_utils_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(mRoot, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(mRoot, ignored);
  }

  std::string at(const std::string& relative) const { return mRoot + "/" + relative; }
  void write(const std::string& relative, const std::string& bytes) {
    fs::create_directories(fs::path(at(relative)).parent_path());
    std::ofstream(at(relative), std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void makeFolder(const std::string& relative) { fs::create_directories(at(relative)); }
  bool exists(const std::string& relative) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(at(relative), ignored));
  }
  Lines names() const {
    Lines out;
    for (const auto& entry : fs::directory_iterator(mRoot)) {
      out.push_back(entry.path().filename());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  Lines relativeSorted(const Lines& paths) const {
    Lines out;
    for (const std::string& path : paths) {
      out.push_back(path.compare(0, mRoot.size() + 1, mRoot + "/") == 0
                        ? path.substr(mRoot.size() + 1)
                        : "outside:" + path);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string mRoot;
  testhost::RecordingLogger mLog;
};

// Path texts.

TEST(FileUtilsPathTextTest, AppendPathJoinsWithExactlyOneSeparator) {
  struct Case {
    std::string path, component;
    bool ok;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/a/", "//b", true, "/a/b"}, {"/a", "b/c", true, "/a/b/c"}, {"a", "b", true, "a/b"},
      {"/a", "//", true, "/a/"},    {"/a/", "/", true, "/a/"},     {"/", "x", true, "/x"},
      {"/a", "", false, "/a"},      {"", "b", false, ""},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(AppendPath(path, c.component, nullptr), c.ok) << c.path << " + " << c.component;
    EXPECT_EQ(path, c.expected) << c.path << " + " << c.component;
  }
}

TEST(FileUtilsPathTextTest, GetFileNameFromPathTakesTextAfterLastSeparator) {
  struct Case {
    std::string path, expected;
  };
  const std::vector<Case> cases = {
      {"/x/y.txt", "y.txt"}, {"/x/", ""},        {"/", ""},
      {"rel/name", "name"},  {"name", "before"}, {"", "before"},
  };
  for (const Case& c : cases) {
    std::string out = "before";
    EXPECT_TRUE(GetFileNameFromPath(c.path, out, nullptr)) << c.path;
    EXPECT_EQ(out, c.expected) << c.path;
  }
}

TEST(FileUtilsPathTextTest, GetParentDirectoryFollowsDirname) {
  struct Case {
    std::string path, expected;
  };
  const std::vector<Case> cases = {
      {"/a/b", "/a"}, {"a", "."},   {"/", "/"},  {"/a/b/", "/a"}, {"a/b", "a"},
      {"a//b", "a"},  {"//a", "/"}, {"/a", "/"}, {"a/", "."},     {"///", "/"},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_TRUE(GetParentDirectory(path)) << c.path;
    EXPECT_EQ(path, c.expected) << c.path;
  }
  std::string empty;
  EXPECT_FALSE(GetParentDirectory(empty));
  EXPECT_EQ(empty, "");
}

TEST(FileUtilsPathTextTest, RemoveSeparatorAtEndStripsEveryTrailingSeparator) {
  struct Case {
    std::string path, expected;
  };
  const std::vector<Case> cases = {{"a//", "a"}, {"/", ""}, {"///", ""}, {"/a/b", "/a/b"}};
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_TRUE(RemoveSeparatorAtEnd(path)) << c.path;
    EXPECT_EQ(path, c.expected) << c.path;
  }
  std::string empty;
  EXPECT_FALSE(RemoveSeparatorAtEnd(empty));
}

TEST(FileUtilsPathTextTest, StandardizePathExpandsTildeAndResolvesComponents) {
  ScopedEnv home("HOME", "/home/tester");
  struct Case {
    std::string path, expected;
  };
  const std::vector<Case> cases = {
      {"~", "/home/tester"},
      {"~/docs/", "/home/tester/docs"},
      {"~root/x", "/root/x"},
      {"~no_such_user_here/x", "~no_such_user_here/x"},
      {"/a/./b//c/", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/../a", "/a"},
      {"/a/..", "/"},
      {"a/../b", "a/../b"},
      {"./a/", "a"},
      {"/", "/"},
      {"//", "/"},
      {".", "."},
      {"", ""},
      {"x~/y", "x~/y"},
  };
  for (const Case& c : cases) EXPECT_EQ(StandardizePath(c.path), c.expected) << c.path;
}

TEST(FileUtilsPathTextTest, ConvertPathToOSPathTurnsBackslashesIntoSeparators) {
  ScopedEnv home("HOME", "/home/tester");
  struct Case {
    std::string path, expected;
  };
  const std::vector<Case> cases = {
      {"a\\b\\c", "a/b/c"},
      {"\\x\\..\\y\\", "/y"},
      {"C:\\dir\\file.txt", "C:/dir/file.txt"},
      {"~\\inbox", "/home/tester/inbox"},
      {"/already/fine", "/already/fine"},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_TRUE(ConvertPathToOSPath(path)) << c.path;
    EXPECT_EQ(path, c.expected) << c.path;
  }
}

TEST_F(FileUtilsTest, GetAbsoluteFilePathResolvesLinksAndDots) {
  makeFolder("real/sub");
  fs::create_directory_symlink(at("real"), at("link"));
  char* canonicalRoot = realpath(mRoot.c_str(), nullptr);
  ASSERT_NE(canonicalRoot, nullptr);
  std::string root = canonicalRoot;
  free(canonicalRoot);

  std::string out;
  EXPECT_TRUE(getAbsoluteFilePath(at("link/sub/./../sub"), out));
  EXPECT_EQ(out, root + "/real/sub");

  for (const std::string& missing : {at("nothing"), std::string()}) {
    out = "old";
    EXPECT_FALSE(getAbsoluteFilePath(missing, out)) << missing;
    EXPECT_EQ(out, missing);
  }
}

// Queries.

TEST_F(FileUtilsTest, PathExistsReportsFilesAndFolders) {
  write("file", "x");
  makeFolder("folder");
  struct Case {
    std::string path;
    bool exists, folder;
  };
  const std::vector<Case> cases = {
      {at("file"), true, false},
      {at("folder"), true, true},
      {at("none"), false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(c.path, nullptr), c.exists) << c.path;
    bool isDirectory = !c.folder;
    EXPECT_EQ(PathExists(c.path, isDirectory, nullptr), c.exists) << c.path;
    EXPECT_EQ(isDirectory, c.folder) << c.path;
  }
}

TEST_F(FileUtilsTest, IsDirectoryEmptyIgnoresOnlyALoneDsStore) {
  makeFolder("empty");
  write("ds/.DS_Store", "");
  write("hidden/.other", "");
  write("ds_and_file/.DS_Store", "");
  write("ds_and_file/a", "");
  write("file", "");
  struct Case {
    std::string path;
    bool expected;
  };
  const std::vector<Case> cases = {
      {at("empty"), true},   {at("ds"), true},
      {at("hidden"), false}, {at("ds_and_file"), false},
      {at("file"), false},   {at("missing"), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isDirectoryEmpty(c.path), c.expected) << c.path;
}

TEST_F(FileUtilsTest, GetFileSizeGivesBytesOrZeroOnFailure) {
  write("ten", "0123456789");
  uint64_t size = 7;
  EXPECT_TRUE(GetFileSize(at("ten"), size));
  EXPECT_EQ(size, 10u);
  size = 7;
  EXPECT_FALSE(GetFileSize(at("missing"), size));
  EXPECT_EQ(size, 0u);
}

TEST_F(FileUtilsTest, GetVolumeNameOfPathWalksUpMissingComponents) {
  std::string ofRoot;
  ASSERT_TRUE(GetVolumeNameOfPath(mRoot, ofRoot, mLog.asArg()));
  EXPECT_FALSE(ofRoot.empty());
  std::string ofMissing;
  EXPECT_TRUE(GetVolumeNameOfPath(at("missing/deeper/file"), ofMissing, mLog.asArg()));
  EXPECT_EQ(ofMissing, ofRoot);
  std::string ofSystemRoot;
  EXPECT_TRUE(GetVolumeNameOfPath("/", ofSystemRoot, nullptr));
  EXPECT_FALSE(ofSystemRoot.empty());

  for (const std::string& bad : {std::string(), std::string("relative/path")}) {
    std::string out = "unchanged";
    EXPECT_FALSE(GetVolumeNameOfPath(bad, out, mLog.asArg())) << bad;
    EXPECT_EQ(out, "unchanged") << bad;
  }
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, IsPathANetworkDriveIsFalseForLocalAndMissingPaths) {
  EXPECT_FALSE(isPathANetworkDrive(""));
  EXPECT_FALSE(isPathANetworkDrive(at("missing")));
  EXPECT_FALSE(isPathANetworkDrive("/proc"));
}

// Changes to the file system.

TEST_F(FileUtilsTest, CreateDirectoryAtPathCreatesMissingParents) {
  EXPECT_TRUE(CreateDirectoryAtPath(at("a/b/c"), false, mLog.asArg()));
  bool isDirectory = false;
  EXPECT_TRUE(PathExists(at("a/b/c"), isDirectory, nullptr));
  EXPECT_TRUE(isDirectory);
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, CreateDirectoryAtPathLeavesExistingItems) {
  write("folder/keep", "k");
  write("file", "f");
  EXPECT_TRUE(CreateDirectoryAtPath(at("folder"), true, mLog.asArg()));
  EXPECT_EQ(read("folder/keep"), "k");
  EXPECT_FALSE(CreateDirectoryAtPath(at("file"), false, mLog.asArg()));
  EXPECT_FALSE(CreateDirectoryAtPath(at("file/below"), false, mLog.asArg()));
  EXPECT_EQ(read("file"), "f");
  EXPECT_FALSE(CreateDirectoryAtPath("", false, mLog.asArg()));
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, CreateDirectoryAtPathWithPermissionsIgnoresTheUmask) {
  ScopedUmask mask(077);
  ASSERT_TRUE(CreateDirectoryAtPath(at("p/q"), true, nullptr));
  ASSERT_TRUE(CreateDirectoryAtPath(at("plain"), false, nullptr));
  struct stat st;
  for (const char* folder : {"p", "p/q"}) {
    ASSERT_EQ(stat(at(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0775u) << folder;
    EXPECT_EQ(st.st_uid, getuid()) << folder;
  }
  ASSERT_EQ(stat(at("plain").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(FileUtilsTest, DeleteDirectoryAtPathWithoutRecursionKeepsFullFolders) {
  write("full/one", "1");
  EXPECT_FALSE(DeleteDirectoryAtPath(at("full"), false, mLog.asArg(), true));
  EXPECT_EQ(read("full/one"), "1");
  EXPECT_TRUE(mLog.lines().empty());

  makeFolder("empty");
  EXPECT_TRUE(DeleteDirectoryAtPath(at("empty"), false, mLog.asArg(), true));
  EXPECT_FALSE(exists("empty"));
  ASSERT_EQ(mLog.lines().size(), 1u);
  EXPECT_EQ(mLog.lines()[0].level, 30);
  EXPECT_EQ(mLog.lines()[0].component, "FileUtils");
  EXPECT_EQ(mLog.lines()[0].message,
            "Successfully deleted directory from path: " + at("empty") + ". Recursive: 0");
}

TEST_F(FileUtilsTest, DeleteDirectoryAtPathRecursiveRemovesTree) {
  write("tree/a/b/c", "x");
  write("tree/d", "y");
  EXPECT_TRUE(DeleteDirectoryAtPath(at("tree"), true, mLog.asArg(), false));
  EXPECT_FALSE(exists("tree"));
  EXPECT_TRUE(mLog.lines().empty());

  write("plain", "z");
  EXPECT_TRUE(DeleteDirectoryAtPath(at("plain"), true, mLog.asArg(), true));
  EXPECT_FALSE(exists("plain"));
  EXPECT_EQ(mLog.messages(),
            Lines{"Successfully deleted directory from path: " + at("plain") + ". Recursive: 1"});
}

TEST_F(FileUtilsTest, DeleteDirectoryAtPathFailureLogsTheError) {
  EXPECT_FALSE(DeleteDirectoryAtPath(at("missing"), true, mLog.asArg(), true));
  ASSERT_EQ(mLog.lines().size(), 1u);
  EXPECT_EQ(mLog.lines()[0].level, 40);
  EXPECT_EQ(mLog.lines()[0].message, "Failed to remove file. Error: No such file or directory");
  mLog.clear();
  EXPECT_FALSE(DeleteDirectoryAtPath("", true, mLog.asArg(), true));
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, DeleteFileAtPathSucceedsWhenNothingIsLeft) {
  write("file", "x");
  fs::create_symlink(at("nowhere"), at("dangling"));
  write("full/inner", "y");
  EXPECT_TRUE(DeleteFileAtPath(at("file")));
  EXPECT_FALSE(exists("file"));
  EXPECT_TRUE(DeleteFileAtPath(at("dangling")));
  EXPECT_FALSE(exists("dangling"));
  EXPECT_TRUE(DeleteFileAtPath(at("missing")));
  EXPECT_FALSE(DeleteFileAtPath(at("full")));
  EXPECT_EQ(read("full/inner"), "y");
}

TEST_F(FileUtilsTest, RenamePathToPathMovesOrLogsTheSystemError) {
  write("from", "x");
  EXPECT_TRUE(RenamePathToPath(at("from"), at("to"), mLog.asArg()));
  EXPECT_EQ(read("to"), "x");
  EXPECT_TRUE(mLog.lines().empty());

  EXPECT_FALSE(RenamePathToPath(at("from"), at("again"), mLog.asArg()));
  ASSERT_EQ(mLog.lines().size(), 1u);
  EXPECT_EQ(mLog.lines()[0].level, 50);
  EXPECT_EQ(mLog.lines()[0].message,
            "Failed to rename Error code (2:No such file or directory) the directory from " +
                at("from") + " to " + at("again") + ".");
}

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

TEST_F(FileUtilsTest, SetModeChangesPermissions) {
  write("file", "x");
  EXPECT_TRUE(SetMode(at("file"), 0640));
  struct stat st;
  ASSERT_EQ(stat(at("file").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(SetMode(at("missing"), 0640));
}

TEST_F(FileUtilsTest, HideAndUnhideKeepTheParentsHiddenList) {
  makeFolder("parent/shown");
  makeFolder("parent/secret");
  write("parent/.hidden", "other\n");

  EXPECT_TRUE(HideDirectoryAtPath(at("parent/secret"), mLog.asArg()));
  EXPECT_TRUE(HideDirectoryAtPath(at("parent/secret/"), mLog.asArg()));
  EXPECT_EQ(read("parent/.hidden"), "other\nsecret\n");
  EXPECT_TRUE(exists("parent/secret"));

  EXPECT_TRUE(UnHideDirectoryAtPath(at("parent/secret"), mLog.asArg()));
  EXPECT_EQ(read("parent/.hidden"), "other\n");
  EXPECT_TRUE(UnHideDirectoryAtPath(at("parent/shown"), mLog.asArg()));
  EXPECT_EQ(read("parent/.hidden"), "other\n");
  EXPECT_TRUE(mLog.lines().empty());
  Lines inParent;
  for (const auto& entry : fs::directory_iterator(at("parent"))) {
    inParent.push_back(entry.path().filename());
  }
  std::sort(inParent.begin(), inParent.end());
  EXPECT_EQ(inParent, (Lines{".hidden", "secret", "shown"}));
}

TEST_F(FileUtilsTest, UnhideRemovesAListThatBecomesEmpty) {
  makeFolder("parent/secret");
  EXPECT_TRUE(HideDirectoryAtPath(at("parent/secret"), nullptr));
  EXPECT_EQ(read("parent/.hidden"), "secret\n");
  EXPECT_TRUE(UnHideDirectoryAtPath(at("parent/secret"), nullptr));
  EXPECT_FALSE(exists("parent/.hidden"));
}

TEST_F(FileUtilsTest, FolderActionsOnMissingFoldersLogAndFail) {
  write("file", "x");
  using Action = bool (*)(const std::string&, void*);
  const std::vector<std::pair<const char*, Action>> actions = {
      {"hide", HideDirectoryAtPath},
      {"unhide", UnHideDirectoryAtPath},
      {"open", OpenDirectoryAtPath},
  };
  for (const auto& [name, action] : actions) {
    for (const std::string& path : {at("missing"), at("file"), std::string()}) {
      mLog.clear();
      EXPECT_FALSE(action(path, mLog.asArg())) << name << " " << path;
      ASSERT_EQ(mLog.lines().size(), 1u) << name << " " << path;
      EXPECT_EQ(mLog.lines()[0].level, 40);
      EXPECT_EQ(mLog.lines()[0].message,
                "Directory to open not present at location '" + path + "'");
    }
  }
  EXPECT_FALSE(exists(".hidden"));
}

TEST_F(FileUtilsTest, OpenDirectoryAtPathHandsTheFileUrlToTheOpener) {
  const std::string opener = at("opener.sh");
  write("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.out\"\n");
  ASSERT_TRUE(SetMode(opener, 0755));
  makeFolder("with space%");
  ScopedEnv env("BRISEL_FILEUTILS_OPENER", opener);

  EXPECT_TRUE(OpenDirectoryAtPath(at("with space%"), mLog.asArg()));
  int status = 0;
  if (waitpid(-1, &status, 0) < 0) GTEST_SKIP() << "the opener could not be started here";
  char* canonical = realpath(mRoot.c_str(), nullptr);
  ASSERT_NE(canonical, nullptr);
  std::string root = canonical;
  free(canonical);
  EXPECT_EQ(read("opener.sh.out"), "file://" + root + "/with%20space%25");
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, FlushFileBuffersAlwaysSucceeds) {
  EXPECT_TRUE(FlushFileBuffers(at("missing")));
}

// Listings and contents.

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

TEST_F(FileUtilsTest, LoadContentOfFileAtPathReadsUtf8AndUtf16WithMark) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"utf8", "caf\xc3\xa9\n", true, "caf\xc3\xa9\n"},
      {"empty", "", true, ""},
      {"utf16le",
       std::string("\xff\xfe"
                   "A\0\xe9\0",
                   6),
       true, "A\xc3\xa9"},
      {"utf16be_pair", std::string("\xfe\xff\xd8\x3d\xde\x00", 6), true, "\xf0\x9f\x98\x80"},
      {"latin1", "caf\xe9", false, "unchanged"},
      {"utf16_odd",
       std::string("\xff\xfe"
                   "A",
                   3),
       false, "unchanged"},
      {"utf16_lone_surrogate", std::string("\xff\xfe\x00\xd8", 4), false, "unchanged"},
      {"overlong", "\xc0\xaf", false, "unchanged"},
  };
  for (const Case& c : cases) {
    write(c.name, c.bytes);
    std::string out = "unchanged";
    EXPECT_EQ(LoadContentOfFileAtPath(at(c.name), out, mLog.asArg()), c.ok) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
  makeFolder("folder");
  for (const std::string& path : {at("missing"), at("folder"), std::string()}) {
    std::string out = "unchanged";
    EXPECT_FALSE(LoadContentOfFileAtPath(path, out, mLog.asArg())) << path;
    EXPECT_EQ(out, "unchanged") << path;
  }
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, LoadContentOfFileAtPathBytesStopsAtMaxBytes) {
  write("ten", "0123456789");
  write("empty", "");
  makeFolder("folder");
  struct Case {
    std::string path;
    unsigned long maxBytes;
    bool ok;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {at("ten"), 4, true, "0123"},   {at("ten"), 100, true, "0123456789"},
      {at("ten"), 0, true, ""},       {at("empty"), 10, true, ""},
      {at("missing"), 10, false, ""}, {at("folder"), 10, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> out = {'x'};
    EXPECT_EQ(LoadContentOfFileAtPath(c.path, c.maxBytes, out, nullptr), c.ok) << c.path;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.path << " " << c.maxBytes;
  }
}

TEST_F(FileUtilsTest, FailuresReachTheProcessWideLogFunctionWithoutALogger) {
  testhost::GlobalLogCapture capture;
  EXPECT_FALSE(OpenDirectoryAtPath(at("missing"), nullptr));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].module, "BriselUtils");
  EXPECT_EQ(capture.lines()[0].component, "FileUtils");
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
