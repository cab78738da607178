// Making, removing and listing folders under items that change meanwhile
// (see file_race_test_support.h): a link put in place of a folder just
// made, or of a folder on the way down, never has the file or folder it
// leads to changed, filled or emptied; a listing that breaks off never
// passes for a whole one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The folder made with permissions is handed to the owner of its parent,
// who can put a link in its place at once: its mode and owner are set on
// the folder that was made, and the next level is made in it, or nothing
// more is done.
TEST_F(FileUtilsTest, CreateDirectoryAtPathChangesOnlyTheFoldersItMade) {
  struct Case {
    const char* label;
    std::string path;    // below the root
    std::string target;  // what the link put in place of shared/victim names
  };
  const std::vector<Case> cases = {
      {"the folder asked for", "shared/victim", "private"},
      {"a folder on the way", "shared/victim/inner", "elsewhere"},
  };
  for (const Case& c : cases) {
    write("private", "secret");
    ASSERT_TRUE(SetMode(at("private"), 0600));
    makeFolder("elsewhere");
    makeFolder("shared");
    // As root, the parent's owner is another user, to whom the new folders go.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(at("shared").c_str(), kOtherUser, kOtherGroup), 0);
    }
    gAfterVictimFolderMade = [this, c] {
      fs::remove(at("shared/victim"));
      fs::create_symlink(at(c.target), at("shared/victim"));
    };
    EXPECT_FALSE(CreateDirectoryAtPath(at(c.path), true, nullptr)) << c.label;
    EXPECT_FALSE(gAfterVictimFolderMade) << c.label << ": the folder was never made";
    struct stat st;
    ASSERT_EQ(stat(at("private").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << c.label;
    EXPECT_EQ(st.st_uid, geteuid()) << c.label;
    EXPECT_TRUE(fs::is_empty(at("elsewhere"))) << c.label;
    ASSERT_EQ(stat(at("elsewhere").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid()) << c.label;
    fs::remove_all(at("shared"));
    fs::remove_all(at("elsewhere"));
    fs::remove(at("private"));
  }
}

// A folder of the tree replaced by a link just before the removal goes
// below it: the removal fails, and what the link leads to is untouched.
TEST_F(FileUtilsTest, DeleteDirectoryAtPathNeverEmptiesWhatALinkLeadsTo) {
  write("tree/victim/file", "x");
  write("tree/other", "y");
  write("kept/precious", "keep me");
  gBeforeVictimOpens = [this] {
    fs::rename(at("tree/victim"), at("moved"));
    fs::create_directory_symlink(at("kept"), at("tree/victim"));
  };
  DeleteDirectoryAtPath(at("tree"), true, mLog.asArg(), false);
  EXPECT_FALSE(gBeforeVictimOpens) << "the folder was never opened";
  EXPECT_EQ(read("kept/precious"), "keep me");
}

// Every step of a removal acts on the entry in the folder that the path led
// to at first: a link put in place of that folder just before the removal,
// leading to a folder with an entry of the same name, leaves that entry as
// it is, and true means that the entry named is gone.
TEST_F(FileUtilsTest, RemovalsTakeOnlyTheEntryInTheFolderFirstFound) {
  struct Case {
    const char* label;
    std::function<bool()> remove;  // of shared/x/victim
    Lines made;                    // below a folder, as victim
    Lines messages;
  };
  const std::string path = at("shared/x/victim");
  const std::vector<Case> cases = {
      {"a tree",
       [&] { return DeleteDirectoryAtPath(path, true, mLog.asArg(), true); },
       {"victim/inner"},
       {"Successfully deleted directory from path: " + path + ". Recursive: 1"}},
      {"an empty folder without recursion",
       [&] { return DeleteDirectoryAtPath(path, false, mLog.asArg(), true); },
       {"victim/"},
       {"Successfully deleted directory from path: " + path + ". Recursive: 0"}},
      {"a file", [&] { return DeleteFileAtPath(path); }, {"victim"}, {}},
  };
  for (const Case& c : cases) {
    for (const char* folder : {"shared/x/", "other/"}) {
      for (const std::string& item : c.made) {
        if (item.back() == '/') {
          makeFolder(folder + item);
        } else {
          write(folder + item, "x");
        }
      }
    }
    gBeforeVictimRemoved = [this] {
      fs::rename(at("shared/x"), at("moved"));
      fs::create_directory_symlink(at("other"), at("shared/x"));
    };
    mLog.clear();
    EXPECT_TRUE(c.remove()) << c.label;
    EXPECT_FALSE(gBeforeVictimRemoved) << c.label << ": nothing was removed";
    for (const std::string& item : c.made) EXPECT_TRUE(exists("other/" + item)) << c.label;
    EXPECT_FALSE(exists("moved/victim")) << c.label;
    EXPECT_EQ(mLog.messages(), c.messages) << c.label;
    fs::remove_all(at("shared"));
    fs::remove_all(at("moved"));
    fs::remove_all(at("other"));
  }
}

// Without recursion only what is empty goes, in one step: what the listing
// saw empty (or saw as no folder), replaced by a full folder just after,
// leaves that folder with everything in it.
TEST_F(FileUtilsTest, DeleteDirectoryAtPathWithoutRecursionNeverEmptiesAFolderPutInPlace) {
  struct Case {
    const char* label;
    std::function<void()> make;  // what the listing looks at, as shared/victim
    Lines messages;
  };
  const std::vector<Case> cases = {
      {"an empty folder", [this] { makeFolder("shared/victim"); }, {}},
      {"a file",
       [this] { write("shared/victim", "x"); },
       {"Failed to remove file. Error: Not a directory"}},
  };
  for (const Case& c : cases) {
    c.make();
    write("full/precious", "keep me");
    gAfterVictimListingOpened = [this] {
      fs::rename(at("shared/victim"), at("moved"));
      fs::rename(at("full"), at("shared/victim"));
    };
    mLog.clear();
    EXPECT_FALSE(DeleteDirectoryAtPath(at("shared/victim"), false, mLog.asArg(), true)) << c.label;
    EXPECT_FALSE(gAfterVictimListingOpened) << c.label << ": the folder was never listed";
    EXPECT_EQ(read("shared/victim/precious"), "keep me") << c.label;
    EXPECT_EQ(mLog.messages(), c.messages) << c.label;
    fs::remove_all(at("shared"));
    fs::remove_all(at("moved"));
  }
}

// The hidden list changed is the one beside the folder named: a link put in
// place of the folder that holds it, just before that is opened, leading to
// a folder without such an entry, leaves that folder's list as it is.
TEST_F(FileUtilsTest, HideAndUnhideChangeOnlyTheListBesideTheFolder) {
  struct Case {
    const char* label;
    bool (*change)(const std::string&, void*);
    std::string list;  // of the folder the link leads to
  };
  const std::vector<Case> cases = {
      {"hide", HideDirectoryAtPath, "keep\n"},
      {"unhide", UnHideDirectoryAtPath, "keep\nsecret\n"},
  };
  for (const Case& c : cases) {
    makeFolder("shared/victim/secret");
    write("other/.hidden", c.list);
    gBeforeVictimOpens = [this] {
      fs::rename(at("shared/victim"), at("moved"));
      fs::create_directory_symlink(at("other"), at("shared/victim"));
    };
    mLog.clear();
    EXPECT_TRUE(c.change(at("shared/victim/secret"), mLog.asArg())) << c.label;
    EXPECT_FALSE(gBeforeVictimOpens) << c.label << ": the folder was never opened";
    EXPECT_EQ(read("other/.hidden"), c.list) << c.label;
    EXPECT_TRUE(mLog.lines().empty()) << c.label;
    fs::remove_all(at("shared"));
    fs::remove_all(at("moved"));
    fs::remove_all(at("other"));
  }
}

// A listing that breaks off has not seen what the folder holds: the folder
// is not taken for an empty one.
TEST_F(FileUtilsTest, IsDirectoryEmptyIsFalseWhenItsListingBreaksOff) {
  makeFolder("victim");
  gVictimListingBreaks = true;
  EXPECT_FALSE(isDirectoryEmpty(at("victim")));
  gVictimListingBreaks = false;
  EXPECT_TRUE(isDirectoryEmpty(at("victim")));
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
