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
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/recording_logger.h"

namespace BriselUtils {
namespace FileUtils {
namespace testsupport {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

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

inline std::string plistDocument(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
         "</plist>\n";
}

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
  std::string binary = "bplist00";
  // Object 0 is a text; object i (1 to 27) an array naming object i - 1 twice.
  std::vector<uint32_t> offsets;
  offsets.push_back(static_cast<uint32_t>(binary.size()));
  binary += "\x51x";
  for (int i = 1; i <= 27; ++i) {
    offsets.push_back(static_cast<uint32_t>(binary.size()));
    binary += '\xA2';
    binary += static_cast<char>(i - 1);
    binary += static_cast<char>(i - 1);
  }
  const size_t table = binary.size();
  for (uint32_t offset : offsets) binary += static_cast<char>(offset);
  binary += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + '\x1C' +
            std::string(7, '\0') + '\x1B' + std::string(7, '\0') + static_cast<char>(table);
  std::string hidden;
  for (int i = 0; i < 200000; ++i) hidden += "<array><!--</array>-->";
  return {
      {"NUL in the text",
       plistDocument("<dict><key>" + key + "</key><string>1.2&#0;.3</string></dict>")},
      {"nesting behind comments", plistDocument(hidden)},
      {"2^27 nodes from 28 objects", binary},
  };
}

}  // namespace testsupport
}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_SYSTEM_TOOLS_TEST_SUPPORT_H_
