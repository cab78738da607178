// The fixture and helpers shared by the tests of the system tools' parts: a
// fresh folder under /tmp per test, removed afterwards, the property lists
// that tools and bundles hold, and hostile ones.
#ifndef TESSALY_UTILS_SYSTEM_TOOLS_TEST_SUPPORT_H_
#define TESSALY_UTILS_SYSTEM_TOOLS_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "testing/file_contents.h"
#include "testing/recording_logger.h"
#include "utils/property_list_test_support.h"

namespace BriselUtils {
namespace FileUtils {
namespace testsupport {

using testhost::ReadFileBytes;
using testhost::WriteFileBytes;

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A temporary folder per test, with a logger to pass to the calls.
class TemporaryFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/system_tools_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }

  void TearDown() override { std::system(("rm -rf '" + mDir + "'").c_str()); }

  std::string mDir;
  testhost::RecordingLogger mLog;
};

using PropertyList::testsupport::BinaryList;
using PropertyList::testsupport::document;

inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TESSALY_TESTDATA_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const char* const kInfoPlistFixtures[] = {"Info.plist", "Info-bom.plist",
                                                 "Info-utf16le.plist", "Info-utf16be.plist",
                                                 "Info-binary.plist"};

inline std::string nested(int depth, const std::string& inner) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += i % 2 ? "<array>" : "<dict><key>k</key>";
  text += inner;
  for (int i = depth - 1; i >= 0; --i) text += i % 2 ? "</array>" : "</dict>";
  return text;
}

// Hostile lists the tools or files may hold: a NUL inside a text, nesting
// hidden behind comments, objects named many times over.
inline std::vector<std::pair<const char*, std::string>> hostileLists(const std::string& key) {
  // Object 0 is a text; object i (1 to 27) an array naming object i - 1 twice.
  BinaryList list;
  size_t top = list.text("x");
  for (int i = 1; i <= 27; ++i) top = list.array({top, top});
  const std::string binary = list.bytes(top);
  std::string hidden;
  for (int i = 0; i < 200000; ++i) hidden += "<array><!--</array>-->";
  return {
      {"NUL in the text",
       document("<dict><key>" + key + "</key><string>1.2&#0;.3</string></dict>")},
      {"nesting behind comments", document(hidden)},
      {"2^27 nodes from 28 objects", binary},
  };
}

}  // namespace testsupport
}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_SYSTEM_TOOLS_TEST_SUPPORT_H_
