// The fixture and helpers shared by the tests of the XML wrapper's parts.
#ifndef TESSALY_UTILS_XML_PARSER_TEST_SUPPORT_H_
#define TESSALY_UTILS_XML_PARSER_TEST_SUPPORT_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testing/file_contents.h"
#include "testing/recording_logger.h"
#include "utils/xml_parser.h"

namespace xml_parser_test {

using BriselUtils::XMLParser;
using testhost::RecordingLogger;
using Lines = std::vector<std::pair<int, std::string>>;
using Map = std::map<std::string, std::string>;

using testhost::ReadFileBytes;
using testhost::WriteFileBytes;

// A folder of its own for each test that touches files.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the generated name over the X's, so the pattern must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/xml_parser_test.XXXXXX";
    char* made = mkdtemp(pattern);
    if (made != nullptr) mPath = made;
  }
  ~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw when removal fails. An empty path means that
    // no folder was made, so nothing is removed.
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  std::string file(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

// Sends file descriptor 2 to a temporary file while alive.
class StderrCapture {
 public:
  StderrCapture() {
    // Flushed first, so that text buffered earlier goes to the old target and not into the
    // capture.
    std::fflush(stderr);
    mSaved = dup(2);
    mFile = mDir.file("stderr.txt");
    int fd = open(mFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { restore(); }
  std::string finish() {
    restore();
    return ReadFileBytes(mFile);
  }

 private:
  void restore() {
    // Runs from finish and again from the destructor; -1 marks the descriptor as already put back.
    if (mSaved < 0) return;
    std::fflush(stderr);
    dup2(mSaved, 2);
    close(mSaved);
    mSaved = -1;
  }
  TempDir mDir;
  std::string mFile;
  int mSaved = -1;
};

class XMLParserTest : public ::testing::Test {
 protected:
  bool load(const std::string& xml) { return parser.initWithXMLString(xml); }
  Lines lines() const {
    Lines out;
    for (const auto& line : log.lines()) out.emplace_back(line.level, line.message);
    return out;
  }
  std::vector<xmlNodePtr> children(void* node) {
    int count = 0;
    void* list = parser.getChildrenNodeList(node, &count);
    std::vector<xmlNodePtr> out;
    // count stays 0 unless the call sets it, so the loop then never touches the list.
    for (int i = 0; i < count; ++i) {
      out.push_back(static_cast<xmlNodePtr>(parser.getNodeAtIndexFromNodeList(list, i)));
    }
    return out;
  }
  std::string xmlOf(void* node) {
    std::string out;
    parser.getXMLStringOfNode(node, out);
    return out;
  }

  // Must be declared before parser: members are built in order and destroyed in reverse, so the
  // logger exists when parser takes it and outlives it.
  RecordingLogger log;
  XMLParser parser{log.asArg()};
};

}  // namespace xml_parser_test

#endif  // TESSALY_UTILS_XML_PARSER_TEST_SUPPORT_H_
