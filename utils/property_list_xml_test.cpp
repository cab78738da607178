// The XML form of property lists (property_list_xml.cpp), read through the
// reader of property_list.h.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "utils/property_list.h"
#include "utils/property_list_test_support.h"

namespace BriselUtils {
namespace PropertyList {
namespace {

using namespace std::string_literals;
using testsupport::document;
using testsupport::read;
using testsupport::repeat;
using testsupport::textOf;

TEST(PropertyListTest, ReadsTheTextsOfXmlLists) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {document("<dict><key>k</key><string>plain</string></dict>"), "plain"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<!-- a list -->\n"
       "<plist version=\"1.0\">\n<dict>\n\t<!-- the key --><key>k</key>\n\t<?pi x?>"
       "<string>spaced</string>\n</dict>\n</plist>\n",
       "spaced"},
      {document(
           "<dict><key>k</key><string>&lt;a&amp;b&gt; &#x41;&#66;&quot;&apos;</string></dict>"),
       "<a&b> AB\"'"},
      {document("<dict><key>k</key><string>x<![CDATA[<array></array>]]>y</string></dict>"),
       "x<array></array>y"},
      {document("<dict><key>k</key><string>a<!-- </string> -->b</string></dict>"), "ab"},
      {document("<dict><key>k</key><string/></dict>"), ""},
      {document("<dict><key>k</key><string>first</string><key>k</key><string>last</string></dict>"),
       "last"},
      {"<dict><key>k</key><string>unwrapped</string></dict>", "unwrapped"},
      {document("<dict><key>&#x6B;</key><string>escaped key</string></dict>"), "escaped key"},
      {document("<dict><key>n</key><integer>-5</integer><key>r</key><real>1.5</real>"
                "<key>t</key><true/><key>f</key><false/><key>d</key>"
                "<date>2001-01-01T00:00:10Z</date><key>b</key><data>aGk=</data>"
                "<key>a</key><array/><key>k</key><string>typed</string></dict>"),
       "typed"},
  };
  for (const Case& c : cases) EXPECT_EQ(textOf(c.bytes, "k"), c.expected) << c.bytes;
}

TEST(PropertyListTest, ReadsTheOtherValuesOfXmlLists) {
  PlistHolder root =
      read(document("<dict><key>n</key><integer>42</integer><key>r</key><real>2.5</real>"
                    "<key>t</key><true/><key>d</key><date>2001-01-01T00:01:00Z</date>"
                    "<key>b</key><data>aGk=</data></dict>"));
  ASSERT_TRUE(isOfType(root.get(), PLIST_DICT));
  uint64_t number = 0;
  plist_get_uint_val(plist_dict_get_item(root.get(), "n"), &number);
  EXPECT_EQ(number, 42u);
  double real = 0;
  plist_get_real_val(plist_dict_get_item(root.get(), "r"), &real);
  EXPECT_EQ(real, 2.5);
  EXPECT_TRUE(plist_bool_val_is_true(plist_dict_get_item(root.get(), "t")));
  int32_t seconds = 0;
  int32_t micros = 0;
  plist_get_date_val(plist_dict_get_item(root.get(), "d"), &seconds, &micros);
  EXPECT_EQ(seconds, 60);
  uint64_t length = 0;
  const char* data = plist_get_data_ptr(plist_dict_get_item(root.get(), "b"), &length);
  EXPECT_EQ(std::string(data, length), "hi");
}

// Every value the format holds, as a writer may spell it.
TEST(PropertyListTest, ReadsEveryValueTheXmlFormAllows) {
  auto value = [](const std::string& element) {
    PlistHolder root = read(document("<array>" + element + "</array>"));
    return root ? plist_copy(plist_array_get_item(root.get(), 0)) : nullptr;
  };
  auto real = [&](const std::string& text, double& out) {
    PlistHolder node(value("<real>" + text + "</real>"));
    if (!isOfType(node.get(), PLIST_REAL)) return false;
    plist_get_real_val(node.get(), &out);
    return true;
  };
  const struct {
    const char* text;
    double expected;
  } reals[] = {
      {"+infinity", HUGE_VAL},
      {"-infinity", -HUGE_VAL},
      {"infinity", HUGE_VAL},
      {"inf", HUGE_VAL},
      {"-inf", -HUGE_VAL},
      {"1.5", 1.5},
      {"-0.25", -0.25},
      {"+2", 2},
      {"1e3", 1000},
      {" 4.5\n", 4.5},
      {"", 0},
  };
  for (const auto& c : reals) {
    double out = -1;
    EXPECT_TRUE(real(c.text, out)) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
  double nan = 0;
  EXPECT_TRUE(real("nan", nan));
  EXPECT_NE(nan, nan);
  for (const char* bad : {"+-1", "++1", "1.5x", "one"}) {
    double out = 0;
    EXPECT_FALSE(real(bad, out)) << bad;
  }

  const struct {
    const char* text;
    uint64_t expected;
  } integers[] = {{"42", 42},
                  {"-5", static_cast<uint64_t>(-5)},
                  {"0x1F", 31},
                  {"", 0},
                  {"18446744073709551615", UINT64_MAX},
                  {"-9223372036854775808", uint64_t{1} << 63}};
  for (const auto& c : integers) {
    PlistHolder node(value(std::string("<integer>") + c.text + "</integer>"));
    ASSERT_TRUE(isOfType(node.get(), PLIST_UINT)) << c.text;
    uint64_t out = 0;
    plist_get_uint_val(node.get(), &out);
    EXPECT_EQ(out, c.expected) << c.text;
  }

  PlistHolder data(value("<data>\n\tAAEC\n\tAwQ=\n</data>"));
  ASSERT_TRUE(isOfType(data.get(), PLIST_DATA));
  uint64_t length = 0;
  const char* bytes = plist_get_data_ptr(data.get(), &length);
  EXPECT_EQ(std::string(bytes, length), "\x00\x01\x02\x03\x04"s);

  PlistHolder date(value("<date>2022-08-01T12:30:05Z</date>"));
  ASSERT_TRUE(isOfType(date.get(), PLIST_DATE));
  int32_t seconds = 0;
  int32_t micros = 0;
  plist_get_date_val(date.get(), &seconds, &micros);
  EXPECT_EQ(seconds, 681049805);
  // Dates before 1902 and after 2038 lie beyond 32 bits of seconds from
  // 2001, and are read like any other.
  for (const char* far : {"<date>1901-01-01T00:00:00Z</date>", "<date>2099-01-01T00:00:00Z</date>",
                          "<date>9999-12-31T23:59:59Z</date>"}) {
    PlistHolder node(value(far));
    EXPECT_TRUE(isOfType(node.get(), PLIST_DATE)) << far;
  }

  for (const char* empty : {"<dict/>", "<dict></dict>", "<array/>", "<array>\n</array>"}) {
    PlistHolder node(value(empty));
    EXPECT_TRUE(isOfType(node.get(), PLIST_DICT) || isOfType(node.get(), PLIST_ARRAY)) << empty;
  }
  PlistHolder falseNode(value("<false/>"));
  EXPECT_TRUE(isOfType(falseNode.get(), PLIST_BOOLEAN));
  EXPECT_FALSE(plist_bool_val_is_true(falseNode.get()));

  // Texts beyond the Basic Multilingual Plane and blanks survive as they are.
  const std::string texts[] = {"", "  \t ", "\xF0\x9F\x98\x80 smile", "\xE6\x97\xA5\xE6\x9C\xAC"};
  for (const std::string& text : texts) {
    PlistHolder node(value("<string>" + text + "</string>"));
    std::string out = "unset";
    EXPECT_TRUE(stringValue(node.get(), out)) << text;
    EXPECT_EQ(out, text);
  }
}

// Keys that libplist files under one hash ("Ab" and "BA" hash alike, and so
// does every text made of them in blocks) are read like any others.
TEST(PropertyListTest, ReadsDictionariesOfCollidingKeysWhole) {
  std::string body = "<dict>";
  std::vector<std::string> keys;
  // One key short of the bound: the repeated key counts too.
  for (uint64_t i = 0; i + 1 < kMaxPlistDictKeys; ++i) {
    std::string key;
    for (int bit = 0; bit < 14; ++bit) key += (i >> bit) & 1 ? "Ab" : "BA";
    keys.push_back(key);
    body += "<key>" + key + "</key><string>" + std::to_string(i) + "</string>";
  }
  PlistHolder root =
      read(document(body + "<key>" + keys[7] + "</key><string>again</string></dict>"));
  ASSERT_TRUE(isOfType(root.get(), PLIST_DICT));
  EXPECT_EQ(plist_dict_get_size(root.get()), kMaxPlistDictKeys - 1);
  std::string out;
  EXPECT_TRUE(dictString(root.get(), keys[5].c_str(), out));
  EXPECT_EQ(out, "5");
  EXPECT_TRUE(dictString(root.get(), keys[7].c_str(), out));
  EXPECT_EQ(out, "again");
}

TEST(PropertyListTest, RefusesXmlThatIsNoList) {
  const std::vector<std::string> bad = {
      "",
      "not a property list",
      document(""),
      document("<dict><key>k</key><string>x</string>"),
      document("<dict><key>k</key></dict>"),
      document("<dict><string>no key</string></dict>"),
      document("<array><key>k</key></array>"),
      document("<dict><key>k</key><string>x</dict></string>"),
      document("<array></dict>"),
      document("<string>a</string><string>b</string>"),
      document("<unknown/>"),
      document("<string>&unknown;</string>"),
      document("<string>&#xD800;</string>"),
      document("<string>a<b/>c</string>"),
      document("<integer>12x</integer>"),
      document("<integer>18446744073709551616</integer>"),
      document("<integer>-9223372036854775809</integer>"),
      document("<true>yes</true>"),
      document("<date>yesterday</date>"),
      document("<data>a===</data>"),
      document("<string>unterminated"),
      document("<string>x</string>") + "<string>after</string>",
      "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>",
      "<!-- unterminated",
      "<?pi unterminated",
      document("<string><![CDATA[unterminated</string>"),
      document("<dict attr=\"unterminated></dict>"),
  };
  for (const std::string& bytes : bad) EXPECT_EQ(read(bytes), nullptr) << bytes;
}

TEST(PropertyListTest, RefusesNulInXmlTexts) {
  const std::vector<std::string> bad = {
      document("<dict><key>k</key><string>a&#0;b</string></dict>"),
      document("<dict><key>k</key><string>a&#x0;b</string></dict>"),
      document("<dict><key>a&#0;b</key><string>v</string></dict>"),
      document("<dict><key>k</key><string>a\0b</string></dict>"s),
      document("<dict><key>k</key><string>ok</string></dict><!--\0-->"s),
  };
  for (const std::string& bytes : bad) EXPECT_EQ(read(bytes), nullptr) << bytes;
}

// Nesting is counted on the elements the reader builds: markup that holds
// no element cannot lower the count, and a document that turns out bad
// deep inside is freed without recursion past the bound.
TEST(PropertyListTest, XmlNestingIsBoundedWhateverHidesTheEndTags) {
  auto nested = [](int depth, const std::string& inner) {
    return repeat("<array>", depth) + inner + repeat("</array>", depth);
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool readable;
  };
  const std::vector<Case> cases = {
      {"at the bound", document(nested(kMaxXmlPlistDepth, "<string>x</string>")), true},
      {"past the bound", document(nested(kMaxXmlPlistDepth + 1, "")), false},
      {"far past the bound", document(nested(200000, "")), false},
      {"end tags in comments", document(repeat("<array><!--</array>-->", 200000)), false},
      {"end tags in instructions", document(repeat("<array><?x </array>?>", 200000)), false},
      {"end tags in texts",
       document(repeat("<array><string><![CDATA[</array>]]></string>", 200000)), false},
      {"never closed", document(repeat("<dict><key>k</key>", 1000000) + "<bogus>"), false},
      {"texts that look like tags",
       document("<array>" + repeat("<string>&lt;array&gt;<![CDATA[<array>]]></string>", 1000) +
                "</array>"),
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.bytes) != nullptr, c.readable) << c.name;
}

TEST(PropertyListTest, XmlNodeCountIsBounded) {
  EXPECT_NE(read(document("<array>" + repeat("<true/>", 1000) + "</array>")), nullptr);
  EXPECT_EQ(read(document("<array>" + repeat("<true/>", kMaxPlistNodes) + "</array>")), nullptr);
}

}  // namespace
}  // namespace PropertyList
}  // namespace BriselUtils
