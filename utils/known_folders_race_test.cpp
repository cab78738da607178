// The user's log folder made under a folder that changes meanwhile (see
// file_race_test_support.h): a link put in place of the Library folder just
// made fails the lookup, and nothing is made where the link leads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "utils/file_race_test_support.h"
#include "utils/file_utils_test_support.h"
#include "utils/known_folders.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

TEST_F(FileUtilsTest, UserLogsFolderIsMadeInTheLibraryFolderMadeForIt) {
  makeFolder("home");
  makeFolder("elsewhere");
  const ScopedEnv home("HOME", at("home"));
  gVictimName = "Library";
  gAfterVictimFolderMade = [this] {
    fs::rename(at("home/Library"), at("moved"));
    fs::create_directory_symlink(at("elsewhere"), at("home/Library"));
  };
  std::string path = "unchanged";
  EXPECT_FALSE(GetDirectoryPath(kUserLogsFolder, path, nullptr));
  gVictimName = "victim";
  EXPECT_FALSE(gAfterVictimFolderMade) << "the folder was never made";
  EXPECT_EQ(path, "unchanged");
  EXPECT_TRUE(fs::is_empty(at("elsewhere")));
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
