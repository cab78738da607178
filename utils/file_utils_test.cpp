/*
 * Checks the file toolkit against a real file system: its path text functions, its queries, and
 * the calls that make, copy, remove, rename, hide and open items. Most tests walk a table of cases
 * whose label or path is printed with a failed check. Tests on FileUtilsTest build their items
 * below a fresh root with write and makeFolder, call the toolkit with paths from at, then read the
 * disk and the lines that mLog gathered. Those lines pile up within a test until mLog.clear is
 * called. Tests of permissions prepare the items first, then call handToOtherUser, then run the
 * calls through asOrdinaryUser, whose returned text is compared back in the test.
 */
#include "utils/file_utils.h"

#include <fcntl.h>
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
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testing/recording_logger.h"
#include "utils/file_reading.h"
#include "utils/file_utils_test_support.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

using namespace testsupport;

// Path texts.

TEST(FileUtilsPathTextTest, AppendPathJoinsWithExactlyOneSeparator) {
  struct Case {
    std::string path, component;
    bool ok;
    std::string expected;
  };
  // Separators that meet at the joint become one: "/a/" and "//b" give "/a/b". A component made of
  // separators alone leaves a single one at the end, so "/a" and "//" give "/a/". An empty
  // component or an empty path fails and leaves the path as it was.
  const std::vector<Case> cases = {
      {"/a/", "//b", true, "/a/b"}, {"/a", "b/c", true, "/a/b/c"}, {"a", "b", true, "a/b"},
      {"/a", "//", true, "/a/"},    {"/a/", "/", true, "/a/"},     {"/", "x", true, "/x"},
      {"/a", "", false, "/a"},      {"", "b", false, ""},
  };
  for (const Case& c : cases) {
    // AppendPath changes its argument in place, so each const case is copied first.
    std::string path = c.path;
    EXPECT_EQ(AppendPath(path, c.component, nullptr), c.ok) << c.path << " + " << c.component;
    EXPECT_EQ(path, c.expected) << c.path << " + " << c.component;
  }
}

TEST(FileUtilsPathTextTest, GetFileNameFromPathTakesTextAfterLastSeparator) {
  struct Case {
    std::string path, expected;
  };
  // A path that ends in a separator sets the name to the empty text. A path without a separator
  // leaves the output alone, yet the call still returns true, so a caller cannot learn from the
  // result whether a name was written.
  const std::vector<Case> cases = {
      {"/x/y.txt", "y.txt"}, {"/x/", ""},        {"/", ""},
      {"rel/name", "name"},  {"name", "before"}, {"", "before"},
  };
  for (const Case& c : cases) {
    // The preset tells an output that was emptied from one that was not touched: "/x/" must turn
    // it into "", while "name" must leave "before".
    std::string out = "before";
    EXPECT_TRUE(GetFileNameFromPath(c.path, out, nullptr)) << c.path;
    EXPECT_EQ(out, c.expected) << c.path;
  }
}

TEST(FileUtilsPathTextTest, GetParentDirectoryFollowsDirname) {
  struct Case {
    std::string path, expected;
  };
  // Trailing separators go before the last name is cut off, so "/a/b/" gives "/a" and not "/a/b".
  // The separators before that name go too: "a//b" gives "a". A lone name gives ".", and the root
  // is its own parent.
  const std::vector<Case> cases = {
      {"/a/b", "/a"}, {"a", "."},   {"/", "/"},  {"/a/b/", "/a"}, {"a/b", "a"},
      {"a//b", "a"},  {"//a", "/"}, {"/a", "/"}, {"a/", "."},     {"///", "/"},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_TRUE(GetParentDirectory(path)) << c.path;
    EXPECT_EQ(path, c.expected) << c.path;
  }
  // Here the function parts from dirname, which gives "." for an empty text: the call fails and
  // the text stays empty.
  std::string empty;
  EXPECT_FALSE(GetParentDirectory(empty));
  EXPECT_EQ(empty, "");
}

TEST(FileUtilsPathTextTest, RemoveSeparatorAtEndStripsEveryTrailingSeparator) {
  struct Case {
    std::string path, expected;
  };
  // The root gets no special treatment: "/" and "///" both end up empty, so a caller that needs
  // the root must look for it beforehand.
  const std::vector<Case> cases = {{"a//", "a"}, {"/", ""}, {"///", ""}, {"/a/b", "/a/b"}};
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_TRUE(RemoveSeparatorAtEnd(path)) << c.path;
    EXPECT_EQ(path, c.expected) << c.path;
  }
  // An empty text fails, while "/" succeeds although it also ends empty; the return value tells
  // the two apart.
  std::string empty;
  EXPECT_FALSE(RemoveSeparatorAtEnd(empty));
}

TEST(FileUtilsPathTextTest, StandardizePathExpandsTildeAndResolvesComponents) {
  // "~" expands to HOME, so the variable is pinned to a known value; the destructor puts the old
  // one back for the tests that follow.
  ScopedEnv home("HOME", "/home/tester");
  struct Case {
    std::string path, expected;
  };
  // ".." is resolved in absolute paths, where it stops at the root: "/../a" gives "/a". In a
  // relative path it stays, as in "a/../b". A tilde counts at the start of the text, so "x~/y" is
  // kept, and so is the name of an unknown user. The "~root/x" case needs a system on which root's
  // home is /root.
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
  // Backslashes are turned first and the result is then standardized: "\x\..\y\" becomes
  // "/x/../y/" and ends as "/y". The tilde of "~\inbox" expands for the same reason. A drive
  // letter is kept as plain text.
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
  // The folder for temporary files may itself be reached through a link, so the expected path is
  // built from the resolved root instead of mRoot.
  char* canonicalRoot = realpath(mRoot.c_str(), nullptr);
  ASSERT_NE(canonicalRoot, nullptr);
  std::string root = canonicalRoot;
  // Given a null buffer, realpath allocates the result with malloc, and the caller has to free it.
  free(canonicalRoot);

  std::string out;
  // The link leads to real, "." changes nothing, and ".." goes from real/sub up to real before sub
  // is entered again, which leaves real/sub.
  EXPECT_TRUE(getAbsoluteFilePath(at("link/sub/./../sub"), out));
  EXPECT_EQ(out, root + "/real/sub");

  // On failure the output receives the path that was passed in, even an empty one; the preset
  // "old" shows that it is overwritten.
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
    // The flag starts as the opposite of what is expected, so the check passes only if the call
    // sets it, also for a missing or empty path.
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
  // False covers more than a folder with something in it: a file, a missing path and an empty path
  // give it too. A hidden entry other than .DS_Store counts as content.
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
  // 7 is neither the true size nor the zero of a failure. It is set again before the second call,
  // so the zero seen there must come from the call itself.
  uint64_t size = 7;
  EXPECT_TRUE(GetFileSize(at("ten"), size));
  EXPECT_EQ(size, 10u);
  size = 7;
  EXPECT_FALSE(GetFileSize(at("missing"), size));
  EXPECT_EQ(size, 0u);
}

// Changes to the file system.

TEST_F(FileUtilsTest, CreateDirectoryAtPathCreatesMissingParents) {
  EXPECT_TRUE(CreateDirectoryAtPath(at("a/b/c"), false, mLog.asArg()));
  bool isDirectory = false;
  EXPECT_TRUE(PathExists(at("a/b/c"), isDirectory, nullptr));
  EXPECT_TRUE(isDirectory);
  // A success writes no line, even though a logger was passed.
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, CreateDirectoryAtPathLeavesExistingItems) {
  write("folder/keep", "k");
  write("file", "f");
  // A folder that is already there counts as success and keeps what it holds. A file in its place,
  // or on the way to it, makes the call fail without a log line.
  EXPECT_TRUE(CreateDirectoryAtPath(at("folder"), true, mLog.asArg()));
  EXPECT_EQ(read("folder/keep"), "k");
  EXPECT_FALSE(CreateDirectoryAtPath(at("file"), false, mLog.asArg()));
  EXPECT_FALSE(CreateDirectoryAtPath(at("file/below"), false, mLog.asArg()));
  EXPECT_EQ(read("file"), "f");
  EXPECT_FALSE(CreateDirectoryAtPath("", false, mLog.asArg()));
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, CreateDirectoryAtPathWithPermissionsIgnoresTheUmask) {
  // This mask would cut a new folder's mode to 0700. The expected 0775 can be reached only if the
  // mode is set apart from making the folder.
  ScopedUmask mask(077);
  ASSERT_TRUE(CreateDirectoryAtPath(at("p/q"), true, nullptr));
  ASSERT_TRUE(CreateDirectoryAtPath(at("plain"), false, nullptr));
  struct stat st;
  for (const char* folder : {"p", "p/q"}) {
    ASSERT_EQ(stat(at(folder).c_str(), &st), 0);
    // 07777 drops the file type from st_mode but keeps the set-id and sticky bits, so a stray one
    // of those fails the check as well.
    EXPECT_EQ(st.st_mode & 07777, 0775u) << folder;
    EXPECT_EQ(st.st_uid, getuid()) << folder;
  }
  ASSERT_EQ(stat(at("plain").c_str(), &st), 0);
  // Without permissions the mask stays in force: 0777 without 077 is 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A umask that takes the owner's read bit makes each new folder one that
// the process may write and search but not read: it is made all the same,
// and given its mode with permissions; a copy fills it.
TEST_F(FileUtilsTest, FoldersAreMadeUnderAUmaskThatTakesTheOwnersReadBit) {
  struct Case {
    const char* label;
    std::function<bool()> make;
    Lines made;  // below the root
    mode_t mode;
  };
  // 0300 is what the mask 0477 leaves of 0777: write and search for the owner, nothing for anyone
  // else. The case with permissions must still arrive at 0775.
  const std::vector<Case> cases = {
      {"folders",
       [this] { return CreateDirectoryAtPath(at("plain/inner"), false, nullptr); },
       {"plain", "plain/inner"},
       0300},
      {"folders with permissions",
       [this] { return CreateDirectoryAtPath(at("given/inner"), true, nullptr); },
       {"given", "given/inner"},
       0775},
      {"a copied tree",
       [this] { return CopyFileFromSourceToDestination(at("tree"), at("copy"), false, nullptr); },
       {"copy", "copy/sub"},
       0300},
  };
  write("tree/sub/file", "bytes");
  // This has to follow the making of the tree and come before the switch of user: mkdtemp makes
  // the root with mode 0700, so the second user could not work in it otherwise.
  handToOtherUser();
  const std::string result = asOrdinaryUser([&cases] {
    // The mask is set inside the body, after the source tree was made under the usual one. Where
    // the body runs in the test's own process, the destructor restores the mask on return.
    const ScopedUmask mask(0477);
    std::string text;
    // A failed call puts "failed: " before its label, so comparing the whole text at the end shows
    // which of the cases went wrong.
    for (const Case& c : cases) text += std::string(c.make() ? "" : "failed: ") + c.label + "; ";
    return text;
  });
  std::string expected;
  for (const Case& c : cases) {
    expected += std::string(c.label) + "; ";
    for (const std::string& folder : c.made) {
      struct stat st;
      ASSERT_EQ(stat(at(folder).c_str(), &st), 0) << c.label << ": " << folder;
      EXPECT_EQ(st.st_mode & 07777, c.mode) << c.label << ": " << folder;
    }
  }
  EXPECT_EQ(result, expected);
}

// Making an item in a folder takes leave to write and search it, not to
// read it: a drop box that the process may not list still takes folders,
// copies and written files.
TEST_F(FileUtilsTest, ItemsAreMadeInAFolderThatMayNotBeRead) {
  struct Case {
    const char* label;
    std::function<bool()> make;
    std::string made;  // below the root
  };
  const std::vector<Case> cases = {
      {"a folder", [this] { return CreateDirectoryAtPath(at("box/folder"), false, nullptr); },
       "box/folder"},
      {"folders with permissions",
       [this] { return CreateDirectoryAtPath(at("box/outer/inner"), true, nullptr); },
       "box/outer/inner"},
      {"a copied file",
       [this] {
         return CopyFileFromSourceToDestination(at("file"), at("box/file"), false, nullptr);
       },
       "box/file"},
      {"a copied folder",
       [this] {
         return CopyFileFromSourceToDestination(at("tree"), at("box/tree"), false, nullptr);
       },
       "box/tree/inner"},
      {"a written file",
       [this] { return CreateFileWithContentAtPath(at("box/written"), "text", nullptr); },
       "box/written"},
  };
  write("file", "bytes");
  write("tree/inner", "bytes");
  makeFolder("box");
  // 0300 lets the owner make and reach entries but not list them. Root is not bound by these bits,
  // which is why the calls below run as an ordinary user.
  ASSERT_TRUE(SetMode(at("box"), 0300));
  handToOtherUser();
  const std::string result = asOrdinaryUser([&cases] {
    std::string text;
    for (const Case& c : cases) text += std::string(c.make() ? "" : "failed: ") + c.label + "; ";
    return text;
  });
  // The read bit is given back so that the owner can list the folder again when TearDown removes
  // the tree; TearDown itself repairs the mode of the root folder alone.
  SetMode(at("box"), 0755);
  std::string expected;
  for (const Case& c : cases) {
    expected += std::string(c.label) + "; ";
    EXPECT_TRUE(exists(c.made)) << c.label;
  }
  EXPECT_EQ(result, expected);
}

TEST_F(FileUtilsTest, DeleteDirectoryAtPathWithoutRecursionKeepsFullFolders) {
  write("full/one", "1");
  // Refusing a full folder is not logged as an error: the call returns false and the log stays
  // empty, although its last argument is true.
  EXPECT_FALSE(DeleteDirectoryAtPath(at("full"), false, mLog.asArg(), true));
  EXPECT_EQ(read("full/one"), "1");
  EXPECT_TRUE(mLog.lines().empty());

  makeFolder("empty");
  // The last argument asks for the success line. The recursive test passes false for its tree and
  // expects no line.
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

  // The call also takes a plain file, and logs the same words about a directory for it.
  write("plain", "z");
  EXPECT_TRUE(DeleteDirectoryAtPath(at("plain"), true, mLog.asArg(), true));
  EXPECT_FALSE(exists("plain"));
  EXPECT_EQ(mLog.messages(),
            Lines{"Successfully deleted directory from path: " + at("plain") + ". Recursive: 1"});
}

TEST_F(FileUtilsTest, DeleteDirectoryAtPathFailureLogsTheError) {
  // The path names nothing, so the system's own error text ends up in the line, at level 40 where
  // a success has 30.
  EXPECT_FALSE(DeleteDirectoryAtPath(at("missing"), true, mLog.asArg(), true));
  ASSERT_EQ(mLog.lines().size(), 1u);
  EXPECT_EQ(mLog.lines()[0].level, 40);
  EXPECT_EQ(mLog.lines()[0].message, "Failed to remove file. Error: No such file or directory");
  mLog.clear();
  // An empty path is turned down without any line, unlike a missing one.
  EXPECT_FALSE(DeleteDirectoryAtPath("", true, mLog.asArg(), true));
  EXPECT_TRUE(mLog.lines().empty());
}

// Without recursion a folder that cannot be listed counts as empty, but
// what it holds cannot be removed: the failure line tells why.
TEST_F(FileUtilsTest, DeleteDirectoryAtPathWithoutRecursionFailsOnAFullFolderItCannotList) {
  write("closed/inner", "x");
  ASSERT_TRUE(SetMode(at("closed"), 0300));
  handToOtherUser();
  const std::string result = asOrdinaryUser([this] {
    // In a child process mLog is a copy, so lines recorded there would not reach the test; they
    // travel in the returned text after the outcome, each behind a "|".
    std::string text =
        DeleteDirectoryAtPath(at("closed"), false, mLog.asArg(), true) ? "removed" : "kept";
    for (const std::string& line : mLog.messages()) text += "|" + line;
    return text;
  });
  // The mode is restored before anything can end the test, be it the skip or a failed check, so
  // that the folder can be listed and removed afterwards.
  SetMode(at("closed"), 0755);
  if (geteuid() != 0 && result == "removed") GTEST_SKIP() << "permissions do not bind this user";
  EXPECT_EQ(result, "kept|Failed to remove file. Error: Permission denied");
  EXPECT_EQ(read("closed/inner"), "x");
}

TEST_F(FileUtilsTest, DeleteFileAtPathSucceedsWhenNothingIsLeft) {
  write("file", "x");
  // The link leads nowhere, so a test of its target would call it missing; the entry itself must
  // go, and exists looks at the link without following it.
  fs::create_symlink(at("nowhere"), at("dangling"));
  write("full/inner", "y");
  EXPECT_TRUE(DeleteFileAtPath(at("file")));
  EXPECT_FALSE(exists("file"));
  EXPECT_TRUE(DeleteFileAtPath(at("dangling")));
  EXPECT_FALSE(exists("dangling"));
  // Nothing to remove counts as success, since the result tells whether the path is free. A full
  // folder therefore gives false.
  EXPECT_TRUE(DeleteFileAtPath(at("missing")));
  EXPECT_FALSE(DeleteFileAtPath(at("full")));
  EXPECT_EQ(read("full/inner"), "y");
}

TEST_F(FileUtilsTest, RenamePathToPathMovesOrLogsTheSystemError) {
  write("from", "x");
  EXPECT_TRUE(RenamePathToPath(at("from"), at("to"), mLog.asArg()));
  EXPECT_EQ(read("to"), "x");
  EXPECT_TRUE(mLog.lines().empty());

  // The first rename took "from" away, so this one fails with error 2, no such file. It is logged
  // at level 50, above the 40 of a failed removal.
  EXPECT_FALSE(RenamePathToPath(at("from"), at("again"), mLog.asArg()));
  ASSERT_EQ(mLog.lines().size(), 1u);
  EXPECT_EQ(mLog.lines()[0].level, 50);
  EXPECT_EQ(mLog.lines()[0].message,
            "Failed to rename Error code (2:No such file or directory) the directory from " +
                at("from") + " to " + at("again") + ".");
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
  // The same folder is hidden again, now with a separator at the end. The name must be recognised
  // as the one already listed, so the list holds "secret" once.
  EXPECT_TRUE(HideDirectoryAtPath(at("parent/secret/"), mLog.asArg()));
  EXPECT_EQ(read("parent/.hidden"), "other\nsecret\n");
  EXPECT_TRUE(exists("parent/secret"));

  EXPECT_TRUE(UnHideDirectoryAtPath(at("parent/secret"), mLog.asArg()));
  EXPECT_EQ(read("parent/.hidden"), "other\n");
  // Unhiding a folder that is not in the list succeeds and leaves the list as it is.
  EXPECT_TRUE(UnHideDirectoryAtPath(at("parent/shown"), mLog.asArg()));
  EXPECT_EQ(read("parent/.hidden"), "other\n");
  EXPECT_TRUE(mLog.lines().empty());
  // The full listing shows that rewriting the list left no temporary file beside it. The names are
  // sorted because a directory iterator gives them in no set order.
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
  // Hiding makes the list when there is none yet. Once its last name is taken out, the file goes
  // too, instead of staying behind empty.
  EXPECT_EQ(read("parent/.hidden"), "secret\n");
  EXPECT_TRUE(UnHideDirectoryAtPath(at("parent/secret"), nullptr));
  EXPECT_FALSE(exists("parent/.hidden"));
}

// Hiding rewrites the parent's list; one it cannot read is not replaced by a
// list of one name.
TEST_F(FileUtilsTest, HideLeavesAHiddenListItCannotReadAsItIs) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    std::function<bool(const struct stat&)> unchanged;
  };
  // Each case would show a different slip: a list read in part would lose names, opening a FIFO
  // without a writer could block for good, and writing through the dangling link would create the
  // file it names.
  const std::vector<Case> cases = {
      {"larger than a read takes",
       [](const std::string& list) {
         std::ofstream(list) << "other\n";
         // Extending with truncate leaves a hole, so a file one byte over the limit takes hardly
         // any disk space.
         ASSERT_EQ(truncate(list.c_str(), static_cast<off_t>(kMaxFileReadBytes) + 1), 0);
       },
       [](const struct stat& st) {
         return S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kMaxFileReadBytes) + 1;
       }},
      {"a FIFO", [](const std::string& list) { ASSERT_EQ(mkfifo(list.c_str(), 0644), 0); },
       [](const struct stat& st) { return S_ISFIFO(st.st_mode); }},
      {"a dangling link",
       [](const std::string& list) { ASSERT_EQ(symlink("nowhere", list.c_str()), 0); },
       [](const struct stat& st) { return S_ISLNK(st.st_mode); }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Each case has a parent folder of its own, so no list has to be cleared away before the next.
    const std::string parent = "parent" + std::to_string(i);
    makeFolder(parent + "/secret");
    const std::string list = at(parent + "/.hidden");
    c.make(list);
    // The call returns true although the name was not added, and nothing is logged: true does not
    // prove that the folder is now listed.
    EXPECT_TRUE(HideDirectoryAtPath(at(parent + "/secret"), mLog.asArg())) << c.name;
    struct stat st;
    // lstat looks at the entry itself; stat would follow the dangling link and fail.
    ASSERT_EQ(lstat(list.c_str(), &st), 0) << c.name;
    EXPECT_TRUE(c.unchanged(st)) << c.name;
  }
  EXPECT_TRUE(mLog.lines().empty());
}

// The list is the parent folder's own entry. A link in its place, which
// whoever may write that folder can put there, is neither read nor written
// through: the file it leads to is not copied into the folder, nor changed.
TEST_F(FileUtilsTest, HideAndUnhideNeverFollowALinkInPlaceOfTheList) {
  struct Case {
    const char* label;
    bool (*action)(const std::string&, void*);
    const char* folder;  // below parent/, listed in the linked file or not
  };
  // Each folder is chosen so that following the link would show: "shown" is not in the linked
  // file, so hiding would add it, and "secret" is, so unhiding would remove it.
  const std::vector<Case> cases = {
      {"hide", HideDirectoryAtPath, "shown"},
      {"unhide", UnHideDirectoryAtPath, "secret"},
  };
  write("private", "other\nsecret\n");
  ASSERT_TRUE(SetMode(at("private"), 0600));
  for (const Case& c : cases) {
    makeFolder(std::string("parent/") + c.folder);
    fs::create_symlink(at("private"), at("parent/.hidden"));
    EXPECT_TRUE(c.action(at(std::string("parent/") + c.folder), mLog.asArg())) << c.label;
    EXPECT_TRUE(fs::is_symlink(at("parent/.hidden"))) << c.label;
    EXPECT_EQ(read("private"), "other\nsecret\n") << c.label;
    Lines inParent;
    for (const auto& entry : fs::directory_iterator(at("parent"))) {
      inParent.push_back(entry.path().filename());
    }
    // The two are the folder and the link; a third entry would be a leftover or a copy of the
    // linked file.
    EXPECT_EQ(inParent.size(), 2u) << c.label;
    // remove_all removes the link and not what it leads to, so the linked file is still there for
    // the next case.
    fs::remove_all(at("parent"));
  }
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, FolderActionsOnMissingFoldersLogAndFail) {
  write("file", "x");
  using Action = bool (*)(const std::string&, void*);
  // The three share one signature, so one loop can hold them to the same failure.
  const std::vector<std::pair<const char*, Action>> actions = {
      {"hide", HideDirectoryAtPath},
      {"unhide", UnHideDirectoryAtPath},
      {"open", OpenDirectoryAtPath},
  };
  for (const auto& [name, action] : actions) {
    // A file and an empty path are treated like a missing folder. The message speaks of opening
    // whichever action was asked for.
    for (const std::string& path : {at("missing"), at("file"), std::string()}) {
      mLog.clear();
      EXPECT_FALSE(action(path, mLog.asArg())) << name << " " << path;
      ASSERT_EQ(mLog.lines().size(), 1u) << name << " " << path;
      EXPECT_EQ(mLog.lines()[0].level, 40);
      EXPECT_EQ(mLog.lines()[0].message,
                "Directory to open not present at location '" + path + "'");
    }
  }
  // The missing folder and the file both have the test's root as parent, so a list made in spite
  // of the failure would appear there.
  EXPECT_FALSE(exists(".hidden"));
}

TEST_F(FileUtilsTest, OpenDirectoryAtPathHandsTheFileUrlToADetachedOpener) {
  const int stray = open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  // 0 to 2 are the standard streams, which a started program may rightly inherit; the stray
  // descriptor must be another one for the check to mean anything.
  ASSERT_GE(stray, 3);
  const std::string opener = at("opener.sh");
  // The script notes whether it inherited the stray descriptor, then writes its argument to a
  // temporary name and renames it. Since the rename comes last, the .out file appears complete,
  // and .fds is finished by then.
  write("opener.sh",
        "#!/bin/sh\n"
        "if [ -e /proc/$$/fd/" +
            std::to_string(stray) +
            " ]; then echo leaked; fi"
            " > \"$0.fds\"\n"
            "printf '%s' \"$1\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.out\"\n");
  ASSERT_TRUE(SetMode(opener, 0755));
  // The space and the percent sign must be escaped in the URL, as %20 and %25.
  makeFolder("with space%");
  // The toolkit takes the program to start from this variable, so the script runs as the opener.
  ScopedEnv env("BRISEL_FILEUTILS_OPENER", opener);

  EXPECT_TRUE(OpenDirectoryAtPath(at("with space%"), mLog.asArg()));
  // The descriptor is closed after the call, because it has to be open at the moment the opener is
  // started.
  close(stray);
  // The opener is nobody's child here: no zombie is left to this process.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG | __WALL), -1);
  // The opener runs on its own, so its result is polled for: 1000 rounds of 10 ms allow about ten
  // seconds, and the loop ends as soon as the file is there.
  for (int i = 0; i < 1000 && !exists("opener.sh.out"); ++i) usleep(10000);
  // The URL carries the resolved path, so the expected one is built from the resolved root.
  char* canonical = realpath(mRoot.c_str(), nullptr);
  ASSERT_NE(canonical, nullptr);
  std::string root = canonical;
  free(canonical);
  EXPECT_EQ(read("opener.sh.out"), "file://" + root + "/with%20space%25");
  EXPECT_EQ(read("opener.sh.fds"), "");
  EXPECT_TRUE(mLog.lines().empty());
}

// A path text may name as many missing levels as it has bytes; making them
// must not recurse once per level.
TEST_F(FileUtilsTest, CreateDirectoryAtPathHandlesVeryDeepPathTexts) {
  std::string deep = mRoot;
  // 500000 levels of two bytes make a text of a million bytes, far longer than the system accepts
  // as a path. The call has to return false instead of exhausting the stack.
  for (int i = 0; i < 500000; ++i) deep += "/d";
  EXPECT_FALSE(CreateDirectoryAtPath(deep, true, nullptr));
  std::string fine = mRoot;
  // A hundred levels, 200 bytes, fit within the limits and must all be made, so the refusal above
  // is not simply one of depth.
  for (int i = 0; i < 100; ++i) fine += "/d";
  EXPECT_TRUE(CreateDirectoryAtPath(fine, true, nullptr));
  EXPECT_TRUE(isDirectoryEmpty(fine));
}

TEST_F(FileUtilsTest, FlushFileBuffersAlwaysSucceeds) {
  // The path names nothing and the call still returns true, so its result says nothing about the
  // file.
  EXPECT_TRUE(FlushFileBuffers(at("missing")));
}

TEST_F(FileUtilsTest, FailuresReachTheProcessWideLogFunctionWithoutALogger) {
  testhost::GlobalLogCapture capture;
  // With no logger the failure line goes to the process-wide log function, where the capture finds
  // it together with the module's name.
  EXPECT_FALSE(OpenDirectoryAtPath(at("missing"), nullptr));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].module, "BriselUtils");
  EXPECT_EQ(capture.lines()[0].component, "FileUtils");
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
