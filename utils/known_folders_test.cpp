/*
 * Asks GetDirectoryPath for folders by number and compares the paths, and the folders made on
 * disk, with what is expected. A fixture gives each test an empty home of its own and clears the
 * XDG variables, so the per-user answers depend only on what the test sets up. The machine-wide
 * values are not redirected: they name real system folders, which the lookup must find or be able
 * to make. The environment is shared by the whole process, so these tests cannot run side by side
 * in threads.
 */
#include "utils/known_folders.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testing/file_contents.h"

namespace {

using BriselUtils::FileUtils::GetDirectoryPath;
using BriselUtils::FileUtils::PathType;
using testhost::WriteFileBytes;

// Follows links, so a link to a folder counts as one; a missing path gives false.
bool isFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Points HOME and the XDG variables at a fresh temporary folder and puts the
// caller's values back afterwards.
class KnownFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/known_folders_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    mHome = mRoot + "/home";
    ASSERT_EQ(mkdir(mHome.c_str(), 0755), 0);
    for (const char* name : kVariables) {
      const char* value = getenv(name);
      // Copied before unsetenv, which may invalidate the pointer. An unset variable is kept as
      // nullopt, apart from one set to an empty string, so that TearDown restores either state
      // exactly.
      mSaved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    setenv("HOME", mHome.c_str(), 1);
  }

  void TearDown() override {
    // Bounded by mSaved, not kVariables: TearDown also runs after a failed SetUp, and variables
    // that were never saved must not be unset.
    for (size_t i = 0; i < mSaved.size(); ++i) {
      if (mSaved[i]) {
        setenv(kVariables[i], mSaved[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    std::system(("rm -rf '" + mRoot + "'").c_str());
  }

  // The path for `value`, or "<false>" when the call fails; a failing call
  // must leave the path as it was.
  std::string lookup(int value) {
    std::string path = "unchanged";
    // PathType has int as its fixed underlying type, so the cast is defined for values without an
    // enumerator too, such as -1 or INT_MAX.
    if (!GetDirectoryPath(static_cast<PathType>(value), path, nullptr)) {
      EXPECT_EQ(path, "unchanged") << value;
      return "<false>";
    }
    return path;
  }

  static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                               "XDG_DOCUMENTS_DIR"};
  std::string mRoot;
  std::string mHome;
  std::vector<std::optional<std::string>> mSaved;
};

// readlink adds no terminator, so the string is built from the returned length; a failure gives an
// empty string.
std::string runningExecutable() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

TEST_F(KnownFoldersTest, EveryValueGivesItsFolder) {
  const std::string h = mHome;
  const std::string data = h + "/.local/share";
  std::string programFolder;
  {
    char resolved[PATH_MAX];
    // /proc/self/exe names the executable with links resolved, so a build folder reached through a
    // link would not match unless it is resolved too.
    ASSERT_NE(realpath(TESSALY_BINARY_DIR "/utils", resolved), nullptr);
    programFolder = resolved;
  }
  struct Case {
    int value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, "/opt"},
      {1, "<false>"},
      {2, "/usr/local/share"},
      {3, "/usr/local/share"},
      {4, "<false>"},
      {5, "<false>"},
      {6, "<false>"},
      {7, "<false>"},
      {8, "<false>"},
      {9, h},
      {10, h + "/Documents"},
      {11, "<false>"},
      {12, data},
      {13, "/var/lib"},
      {14, "<false>"},
      {15, "/tmp"},
      {16, programFolder + "/utils_known_folders_test"},
      {17, programFolder},
      {18, "/usr/local/share/Pelmora"},
      {19, data + "/Pelmora"},
      {20, "/var/lib/Pelmora"},
      {21, "/usr/local/share/Pelmora/Brisel"},
      {22, data + "/Pelmora/Brisel"},
      {23, "/var/lib/Pelmora/Brisel"},
      {24, "/opt/Grennet/"},
      {25, "/usr/local/share/Pelmora/Brisel/Stowby"},
      {26, data + "/Pelmora/Brisel/Stowby"},
      {27, "/usr/local/share/Pelmora/Grennet/GRNRefs"},
      {28, "/usr/local/share/Pelmora/LMVRefs"},
      {29, "/usr/local/share/Pelmora/Lumvar"},
      {30, "/opt/Pelmora Orvanta/"},
      {31, "/etc"},
      {32, h + "/Library/Logs"},
      {33, "<false>"},
      {1000, "<false>"},
      {-1, "<false>"},
      {INT_MAX, "<false>"},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup(c.value), c.expected) << c.value;
  // Checks value 16 against the link itself, without relying on the executable's file name as the
  // table does.
  EXPECT_EQ(lookup(16), runningExecutable());
}

TEST_F(KnownFoldersTest, UserFolderLookupsMakeTheirFolders) {
  // The new home has no .local yet, so this needs the missing parent made as well.
  EXPECT_EQ(lookup(12), mHome + "/.local/share");
  EXPECT_TRUE(isFolder(mHome + "/.local/share"));
  EXPECT_EQ(lookup(10), mHome + "/Documents");
  EXPECT_TRUE(isFolder(mHome + "/Documents"));
  // Only the lookup's own folder is made, not the maker's folders below it.
  EXPECT_EQ(lookup(26), mHome + "/.local/share/Pelmora/Brisel/Stowby");
  EXPECT_FALSE(isFolder(mHome + "/.local/share/Pelmora"));
}

TEST_F(KnownFoldersTest, ApplicationSupportFollowsAbsoluteXdgDataHome) {
  const std::string data = mRoot + "/data";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  EXPECT_EQ(lookup(12), data);
  EXPECT_EQ(lookup(22), data + "/Pelmora/Brisel");
  // A relative value is ignored, not joined to anything, so the result goes back to the folder
  // below home.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(lookup(19), mHome + "/.local/share/Pelmora");
}

TEST_F(KnownFoldersTest, DocumentsFollowUserDirs) {
  const std::string config = mHome + "/.config";
  ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
  struct Case {
    std::string userDirs;  // empty: no file
    std::string variable;  // empty: unset
    std::string expected;
  };
  // In the second row the comment and the other key are skipped, blanks around the key and "=" are
  // accepted, and the final "/" is dropped: "$HOME/Docs 2/" becomes home + "/Docs 2". "$HOMEX/a"
  // is refused because the character after "$HOME" is neither the end nor "/". A refused line
  // leaves the choice to the variable and then to home/Documents; the last row shows the file
  // winning over the variable.
  const std::vector<Case> cases = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "", mHome + "/Papers"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n  XDG_DOCUMENTS_DIR = \"$HOME/Docs 2/\"\n", "",
       mHome + "/Docs 2"},
      {"XDG_DOCUMENTS_DIR=\"" + mRoot + "/abs\"\n", "", mRoot + "/abs"},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", "", mHome + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEX/a\"\n", "", mHome + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", "", mHome + "/Documents"},
      {"", mRoot + "/fromvar", mRoot + "/fromvar"},
      {"", "relative", mHome + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/File\"\n", mRoot + "/fromvar", mHome + "/File"},
  };
  for (const Case& c : cases) {
    // Each row starts without the previous row's file, which would otherwise answer for the rows
    // that have none.
    unlink((config + "/user-dirs.dirs").c_str());
    if (!c.userDirs.empty()) WriteFileBytes(config + "/user-dirs.dirs", c.userDirs);
    if (c.variable.empty()) {
      unsetenv("XDG_DOCUMENTS_DIR");
    } else {
      setenv("XDG_DOCUMENTS_DIR", c.variable.c_str(), 1);
    }
    EXPECT_EQ(lookup(10), c.expected) << c.userDirs << c.variable;
    EXPECT_TRUE(isFolder(c.expected)) << c.expected;
  }

  const std::string otherConfig = mRoot + "/config";
  ASSERT_EQ(mkdir(otherConfig.c_str(), 0755), 0);
  WriteFileBytes(otherConfig + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
  // The last row's file in home/.config and its XDG_DOCUMENTS_DIR are both still there, so
  // "Elsewhere" can only come from the file in the new configuration folder.
  setenv("XDG_CONFIG_HOME", otherConfig.c_str(), 1);
  EXPECT_EQ(lookup(10), mHome + "/Elsewhere");
}

TEST_F(KnownFoldersTest, FailedUserLookupGivesNoFolder) {
  // A home below a plain file can be neither found nor made.
  WriteFileBytes(mRoot + "/file", "x");
  const std::string home = mRoot + "/file/home";
  setenv("HOME", home.c_str(), 1);
  struct Case {
    int value;
    std::string expected;
  };
  // Value 9 returns HOME as it stands, without checking that the folder exists; the others have to
  // find or make something below it and so fail.
  const std::vector<Case> cases = {
      {9, home},       {10, "<false>"}, {12, "<false>"}, {19, "<false>"},
      {22, "<false>"}, {26, "<false>"}, {32, "<false>"},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup(c.value), c.expected) << c.value;

  // An empty path is not turned into one at the top of the file system.
  for (int value : {12, 19, 22, 26}) {
    // lookup() starts from "unchanged"; starting empty here would expose a suffix appended after a
    // failure, for example "/Pelmora" for value 19.
    std::string path;
    EXPECT_FALSE(GetDirectoryPath(static_cast<PathType>(value), path, nullptr)) << value;
    EXPECT_EQ(path, "") << value;
  }
}

TEST_F(KnownFoldersTest, LogFolderIsMadeWithOwnerOnlyMode) {
  // Made beforehand with a mode other than 0700, so that a change to an existing folder would show
  // below.
  ASSERT_EQ(mkdir((mHome + "/Library").c_str(), 0755), 0);
  EXPECT_EQ(lookup(32), mHome + "/Library/Logs");
  struct stat status;
  ASSERT_EQ(stat((mHome + "/Library/Logs").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  // The existing folders are left as they are.
  ASSERT_EQ(stat((mHome + "/Library").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);

  WriteFileBytes(mHome + "/Library/Logs/app.log", "kept");
  // The second call finds both folders there, which counts as success, and must leave their
  // content alone.
  EXPECT_EQ(lookup(32), mHome + "/Library/Logs");
  EXPECT_TRUE(std::ifstream(mHome + "/Library/Logs/app.log").good());
}

// A Library that the user keeps elsewhere, through a link, is the user's
// own arrangement: the log folder is made where it leads.
TEST_F(KnownFoldersTest, LogFolderIsMadeThroughAnExistingLinkToLibrary) {
  ASSERT_EQ(mkdir((mRoot + "/kept").c_str(), 0755), 0);
  ASSERT_EQ(symlink((mRoot + "/kept").c_str(), (mHome + "/Library").c_str()), 0);
  // The answer keeps the path as spelled through home, though the folder itself is made at the
  // link's target.
  EXPECT_EQ(lookup(32), mHome + "/Library/Logs");
  EXPECT_TRUE(isFolder(mRoot + "/kept/Logs"));
}

TEST_F(KnownFoldersTest, LogFolderFailsWhenAFileIsInTheWay) {
  // A plain file makes mkdirat report EEXIST just as a folder would; it is the open with
  // O_DIRECTORY that then fails. The file blocks the first level here and the second level below.
  WriteFileBytes(mHome + "/Library", "not a folder");
  EXPECT_EQ(lookup(32), "<false>");
  unlink((mHome + "/Library").c_str());
  ASSERT_EQ(mkdir((mHome + "/Library").c_str(), 0700), 0);
  WriteFileBytes(mHome + "/Library/Logs", "not a folder");
  EXPECT_EQ(lookup(32), "<false>");
}

TEST_F(KnownFoldersTest, HomeFallsBackToThePasswordDatabase) {
  const struct passwd* record = getpwuid(geteuid());
  // The same conditions as the lookup's own, so an account without an entry or a home folder
  // expects failure. The text is copied because getpwuid's record may be overwritten by a later
  // call.
  const std::string expected =
      record != nullptr && record->pw_dir != nullptr && record->pw_dir[0] != '\0' ? record->pw_dir
                                                                                  : "<false>";
  unsetenv("HOME");
  // Only value 9 is asked for here: it makes no folder, so nothing is created in the account's
  // real home.
  EXPECT_EQ(lookup(9), expected);
  setenv("HOME", "", 1);
  EXPECT_EQ(lookup(9), expected);
}

}  // namespace
