#include "utils/property_list.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "utils/property_list_test_support.h"

namespace BriselUtils {
namespace PropertyList {
namespace {

using testsupport::BinaryList;
using testsupport::document;
using testsupport::read;
using testsupport::textOf;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TESSALY_TESTDATA_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Info.plist as tools write it: XML naming Apple's DTD (never fetched), with
// and without a UTF-8 byte-order mark, in UTF-16 either way round, and in the
// binary form another writer made.
TEST(PropertyListTest, ReadsInfoPlistsInEveryEncodingAndForm) {
  for (const char* name : {"Info.plist", "Info-bom.plist", "Info-utf16le.plist",
                           "Info-utf16be.plist", "Info-binary.plist"}) {
    const std::string bytes = fixture(name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(textOf(bytes, "CFBundleExecutable"), "Sample App") << name;
    EXPECT_EQ(textOf(bytes, "CFBundleVersion"), "4.2.1") << name;
    EXPECT_EQ(textOf(bytes, "CFBundleName"), "Sample \xE2\x80\x93 Caf\xC3\xA9") << name;
    EXPECT_EQ(textOf(bytes, "NSHumanReadableCopyright"),
              "Copyright \xC2\xA9 2022 Example & Co. All rights reserved.")
        << name;
  }
}

// A dictionary's keys cost libplist more than linear time past a few
// thousand: a list with more of them than the bound is refused in both forms.
TEST(PropertyListTest, DictionaryKeyCountIsBounded) {
  auto xmlDictionary = [](uint64_t keys) {
    std::string body = "<dict>";
    for (uint64_t i = 0; i < keys; ++i) body += "<key>k" + std::to_string(i) + "</key><true/>";
    return document(body + "</dict>");
  };
  auto binaryDictionary = [](uint64_t keys) {
    BinaryList list;
    const size_t value = list.text("v");
    std::vector<std::pair<size_t, size_t>> entries;
    for (uint64_t i = 0; i < keys; ++i)
      entries.emplace_back(list.text("k" + std::to_string(i)), value);
    return list.bytes(list.dict(entries));
  };
  struct Case {
    uint64_t keys;
    bool readable;
  };
  const std::vector<Case> cases = {
      {kMaxPlistDictKeys, true}, {kMaxPlistDictKeys + 1, false}, {2 * kMaxPlistDictKeys, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(read(xmlDictionary(c.keys)) != nullptr, c.readable) << "xml " << c.keys;
    EXPECT_EQ(read(binaryDictionary(c.keys)) != nullptr, c.readable) << "binary " << c.keys;
  }
}

TEST(PropertyListTest, StringValueIsLengthAwareAndRefusesOtherNodes) {
  plist_t text = plist_new_string("a text");
  plist_t number = plist_new_uint(1);
  std::string out = "unchanged";
  EXPECT_FALSE(stringValue(number, out));
  EXPECT_FALSE(stringValue(nullptr, out));
  EXPECT_FALSE(dictString(text, "k", out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(stringValue(text, out));
  EXPECT_EQ(out, "a text");
  plist_free(text);
  plist_free(number);
}

}  // namespace
}  // namespace PropertyList
}  // namespace BriselUtils
