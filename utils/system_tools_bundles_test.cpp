// Bundle lookup (system_tools_bundles.cpp).
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "utils/system_tools.h"
#include "utils/system_tools_test_support.h"

namespace {

using namespace BriselUtils::FileUtils;
using testsupport::document;
using testsupport::fixture;
using testsupport::hostileLists;
using testsupport::kInfoPlistFixtures;
using testsupport::nested;
using testsupport::TemporaryFolderTest;
using testsupport::WriteFileBytes;

class BundleTest : public TemporaryFolderTest {
 protected:
  std::string makeBundle(const std::string& name, const std::string* infoPlist) {
    const std::string bundle = mDir + "/" + name;
    EXPECT_EQ(mkdir(bundle.c_str(), 0755), 0);
    EXPECT_EQ(mkdir((bundle + "/Contents").c_str(), 0755), 0);
    if (infoPlist != nullptr) WriteFileBytes(bundle + "/Contents/Info.plist", *infoPlist);
    return bundle;
  }
};

TEST_F(BundleTest, ExecutablePathComesFromInfoPlist) {
  const std::string named = document(
      "<dict><key>CFBundleIdentifier</key><string>com.example.app</string>"
      "<key>CFBundleExecutable</key><string>Sample App</string></dict>");
  struct Case {
    std::string info;
    std::string expectedName;  // empty: no executable
  };
  const std::vector<Case> cases = {
      {named, "Sample App"},
      {document("<dict><key>CFBundleName</key><string>x</string></dict>"), ""},
      {document("<dict><key>CFBundleExecutable</key><true/></dict>"), ""},
      {document("<dict><key>CFBundleExecutable</key><string></string></dict>"), ""},
      {document("<array/>"), ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string bundle = makeBundle("B" + std::to_string(i++) + ".app", &c.info);
    std::string out = "old";
    EXPECT_TRUE(GetBundleExecutablePath(bundle, out)) << c.info;
    EXPECT_EQ(out, c.expectedName.empty() ? "" : bundle + "/Contents/MacOS/" + c.expectedName)
        << c.info;
  }
  // A list that cannot be read fails the call: it does not say that the
  // bundle names no executable.
  for (const std::string info : {"not a property list", "", "<plist><dict><key>k</key></plist>"}) {
    const std::string bundle = makeBundle("U" + std::to_string(i++) + ".app", &info);
    std::string out = "old";
    EXPECT_FALSE(GetBundleExecutablePath(bundle, out)) << info;
    EXPECT_EQ(out, "old") << info;
  }

  const std::string bundle = makeBundle("Std.app", &named);
  std::string out;
  EXPECT_TRUE(GetBundleExecutablePath(mDir + "/./Std.app/", out));
  EXPECT_EQ(out, bundle + "/Contents/MacOS/Sample App");
}

// The bundle of a list with a byte-order mark, in UTF-16 or holding a value
// the old reader did not know answered true with no executable.
TEST_F(BundleTest, ReadsInfoPlistsAsToolsWriteThem) {
  std::vector<std::pair<std::string, std::string>> lists;
  for (const char* name : kInfoPlistFixtures) lists.emplace_back(name, fixture(name));
  lists.emplace_back("infinities and NaN",
                     document("<dict><key>A</key><real>-infinity</real><key>B</key>"
                              "<real>nan</real><key>CFBundleExecutable</key>"
                              "<string>Sample App</string><key>C</key>"
                              "<real>+infinity</real></dict>"));
  int i = 0;
  for (const auto& [name, list] : lists) {
    const std::string bundle = makeBundle("T" + std::to_string(i++) + ".app", &list);
    std::string out = "old";
    EXPECT_TRUE(GetBundleExecutablePath(bundle, out)) << name;
    EXPECT_EQ(out, bundle + "/Contents/MacOS/Sample App") << name;
  }
}

TEST_F(BundleTest, NonBundlesLeaveTheOutputAlone) {
  makeBundle("NoInfo.app", nullptr);
  const std::string infoFolder = makeBundle("InfoFolder.app", nullptr);
  ASSERT_EQ(mkdir((infoFolder + "/Contents/Info.plist").c_str(), 0755), 0);
  WriteFileBytes(mDir + "/file.app", "x");
  const std::vector<std::string> paths = {mDir + "/NoInfo.app", infoFolder, mDir + "/file.app",
                                          mDir + "/missing.app", ""};
  for (const std::string& path : paths) {
    std::string out = "old";
    EXPECT_FALSE(GetBundleExecutablePath(path, out)) << path;
    EXPECT_EQ(out, "old") << path;
  }
}

// A binary property list: a dictionary naming the executable, inside which an
// array holds `depth` nested arrays.
std::string binaryInfoPlist(int depth) {
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "CFBundleExecutable", plist_new_string("Bin"));
  plist_t inner = plist_new_array();
  plist_dict_set_item(root, "Nested", inner);
  for (int i = 0; i < depth; ++i) {
    plist_t next = plist_new_array();
    plist_array_append_item(inner, next);
    inner = next;
  }
  char* data = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &data, &length);
  std::string bytes(data, length);
  free(data);
  plist_free(root);
  return bytes;
}

TEST_F(BundleTest, BinaryInfoPlistIsReadAndHostileNestingIsNot) {
  const std::string binary = binaryInfoPlist(100);
  const std::string bundle = makeBundle("Binary.app", &binary);
  std::string out;
  EXPECT_TRUE(GetBundleExecutablePath(bundle, out));
  EXPECT_EQ(out, bundle + "/Contents/MacOS/Bin");

  const std::string allowedBinary = binaryInfoPlist(500);
  const std::string allowed = makeBundle("AllowedBinary.app", &allowedBinary);
  EXPECT_TRUE(GetBundleExecutablePath(allowed, out));
  EXPECT_EQ(out, allowed + "/Contents/MacOS/Bin");

  const std::string deepBinary = binaryInfoPlist(600);
  const std::string deep = makeBundle("DeepBinary.app", &deepBinary);
  out = "old";
  EXPECT_FALSE(GetBundleExecutablePath(deep, out));
  EXPECT_EQ(out, "old");

  const std::string deepXml =
      document("<dict><key>CFBundleExecutable</key><string>X</string><key>n</key>" +
               nested(1000000, "") + "</dict>");
  const std::string deepText = makeBundle("DeepXml.app", &deepXml);
  out = "old";
  EXPECT_FALSE(GetBundleExecutablePath(deepText, out));
  EXPECT_EQ(out, "old");
}

TEST_F(BundleTest, HostileInfoPlistsAreRefused) {
  int i = 0;
  for (const auto& [name, info] : hostileLists("CFBundleExecutable")) {
    const std::string bundle = makeBundle("H" + std::to_string(i++) + ".app", &info);
    std::string out = "old";
    EXPECT_FALSE(GetBundleExecutablePath(bundle, out)) << name;
    EXPECT_EQ(out, "old") << name;
  }
}

}  // namespace
