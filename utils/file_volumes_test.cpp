/*
 * Checks the volume queries on real mounts, comparing names with each other because the actual
 * ones depend on the machine.
 */
#include <gtest/gtest.h>

#include <string>

#include "utils/file_utils.h"
#include "utils/file_utils_test_support.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

using namespace testsupport;

TEST_F(FileUtilsTest, GetVolumeNameOfPathWalksUpMissingComponents) {
  std::string ofRoot;
  ASSERT_TRUE(GetVolumeNameOfPath(mRoot, ofRoot, mLog.asArg()));
  EXPECT_FALSE(ofRoot.empty());
  std::string ofMissing;
  // The lookup climbs past the missing levels until statfs succeeds, so the name must match the
  // one for mRoot.
  EXPECT_TRUE(GetVolumeNameOfPath(at("missing/deeper/file"), ofMissing, mLog.asArg()));
  EXPECT_EQ(ofMissing, ofRoot);
  std::string ofSystemRoot;
  EXPECT_TRUE(GetVolumeNameOfPath("/", ofSystemRoot, nullptr));
  EXPECT_FALSE(ofSystemRoot.empty());

  // Both fail the check for a leading "/", and `out` is assigned only on success, so its old value
  // stays.
  for (const std::string& bad : {std::string(), std::string("relative/path")}) {
    std::string out = "unchanged";
    EXPECT_FALSE(GetVolumeNameOfPath(bad, out, mLog.asArg())) << bad;
    EXPECT_EQ(out, "unchanged") << bad;
  }
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(FileUtilsTest, IsPathANetworkDriveIsFalseForLocalAndMissingPaths) {
  EXPECT_FALSE(isPathANetworkDrive(""));
  // Unlike the name query, this one does not climb to an existing ancestor: a failed statfs means
  // false.
  EXPECT_FALSE(isPathANetworkDrive(at("missing")));
  // This path exists, so the answer comes from the file system's magic number and mount type.
  EXPECT_FALSE(isPathANetworkDrive("/proc"));
}

}  // namespace
}  // namespace FileUtils
}  // namespace BriselUtils
