#include "utils/property_list.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace BriselUtils {
namespace PropertyList {
namespace {

using namespace std::string_literals;

std::string document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
         "</plist>\n";
}

PlistHolder read(const std::string& bytes) { return readPropertyList(bytes.data(), bytes.size()); }

// The text of `key` in the list's top dictionary, or "<none>".
std::string textOf(const std::string& bytes, const char* key) {
  PlistHolder root = read(bytes);
  std::string out;
  return dictString(root.get(), key, out) ? out : "<none>";
}

std::string repeat(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Binary lists written object by object: two-byte references and four-byte
// offsets, so that a test can make references no writer would.
class BinaryList {
 public:
  size_t text(const std::string& value) { return add(marker(0x5, value.size()) + value); }
  size_t array(const std::vector<size_t>& items) {
    std::string bytes = marker(0xA, items.size());
    for (size_t item : items) bytes += ref(item);
    return add(bytes);
  }
  size_t dict(const std::vector<std::pair<size_t, size_t>>& entries) {
    std::string bytes = marker(0xD, entries.size());
    for (const auto& entry : entries) bytes += ref(entry.first);
    for (const auto& entry : entries) bytes += ref(entry.second);
    return add(bytes);
  }
  // An object whose references are filled in later (for cycles).
  size_t reserveArray(size_t count) { return add(marker(0xA, count) + std::string(2 * count, 0)); }
  void setArrayItem(size_t array, size_t index, size_t item) {
    std::string& bytes = mObjects[array];
    bytes.replace(bytes.size() - 2 * (mCounts[array] - index), 2, ref(item));
  }

  std::string bytes(size_t top) const {
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    for (const std::string& object : mObjects) {
      offsets.push_back(static_cast<uint32_t>(out.size()));
      out += object;
    }
    const uint64_t table = out.size();
    for (uint32_t offset : offsets) out += bigEndian(offset, 4);
    out += std::string(6, '\0');
    out += '\x04';
    out += '\x02';
    out += bigEndian(mObjects.size(), 8) + bigEndian(top, 8) + bigEndian(table, 8);
    return out;
  }

 private:
  static std::string bigEndian(uint64_t value, int size) {
    std::string out;
    for (int i = size - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  }
  static std::string ref(size_t object) { return bigEndian(object, 2); }
  static std::string marker(unsigned type, size_t count) {
    if (count < 15) return std::string(1, static_cast<char>((type << 4) | count));
    return std::string(1, static_cast<char>((type << 4) | 0x0F)) + "\x12" + bigEndian(count, 4);
  }
  size_t add(const std::string& bytes) {
    mObjects.push_back(bytes);
    mCounts.push_back(0);
    const unsigned char first = static_cast<unsigned char>(bytes[0]);
    if ((first >> 4) == 0xA) mCounts.back() = (bytes.size() - 1) / 2;
    return mObjects.size() - 1;
  }

  std::vector<std::string> mObjects;
  std::vector<size_t> mCounts;
};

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
                  {"18446744073709551615", UINT64_MAX}};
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

// The check keeps a few bytes for every object of the offset table, read or
// not: a list of one value whose table names it a billion times would take
// gigabytes. More objects than a list may hold nodes are refused.
TEST(PropertyListTest, BinaryObjectTableIsBounded) {
  auto bigEndian = [](uint64_t value) {
    std::string out;
    for (int i = 7; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  auto listNamingTrue = [&](uint64_t objects) {
    // One "true" object at offset 8; every entry of the table names it.
    return "bplist00\x09"s + std::string(objects, '\x08') + std::string(6, '\0') + "\x01\x01" +
           bigEndian(objects) + bigEndian(0) + bigEndian(9);
  };
  struct Case {
    uint64_t objects;
    bool readable;
  };
  const std::vector<Case> cases = {{1, true}, {kMaxPlistNodes, true}, {kMaxPlistNodes + 1, false}};
  for (const Case& c : cases) {
    PlistHolder root = read(listNamingTrue(c.objects));
    EXPECT_EQ(isOfType(root.get(), PLIST_BOOLEAN), c.readable) << c.objects;
  }
}

TEST(PropertyListTest, ReadsBinaryLists) {
  plist_t built = plist_new_dict();
  plist_dict_set_item(built, "k", plist_new_string("binary"));
  plist_t array = plist_new_array();
  for (int i = 0; i < 300; ++i) plist_array_append_item(array, plist_new_string("shared"));
  plist_dict_set_item(built, "many", array);
  char* data = nullptr;
  uint32_t length = 0;
  plist_to_bin(built, &data, &length);
  const std::string bytes(data, length);
  free(data);
  plist_free(built);
  EXPECT_EQ(textOf(bytes, "k"), "binary");

  // Large enough for libplist to write offsets of three bytes.
  plist_t large = plist_new_dict();
  plist_dict_set_item(large, "k", plist_new_string("large"));
  plist_t texts = plist_new_array();
  for (int i = 0; i < 20000; ++i)
    plist_array_append_item(texts, plist_new_string(std::to_string(i).c_str()));
  plist_dict_set_item(large, "texts", texts);
  data = nullptr;
  length = 0;
  plist_to_bin(large, &data, &length);
  ASSERT_NE(data, nullptr);
  const std::string largeBytes(data, length);
  free(data);
  plist_free(large);
  ASSERT_EQ(largeBytes[largeBytes.size() - 26], 3);
  EXPECT_EQ(textOf(largeBytes, "k"), "large");

  BinaryList list;
  const size_t key = list.text("k");
  const size_t value = list.text("by hand");
  EXPECT_EQ(textOf(list.bytes(list.dict({{key, value}})), "k"), "by hand");
}

TEST(PropertyListTest, RefusesNulInBinaryTexts) {
  for (const std::string& text : {"a\0b"s, "\0"s, "ab\0"s}) {
    BinaryList list;
    const size_t key = list.text("k");
    const size_t value = list.text(text);
    EXPECT_EQ(read(list.bytes(list.dict({{key, value}}))), nullptr) << text.size();
  }
  BinaryList list;
  const size_t key = list.text("k\0"s);
  const size_t value = list.text("v");
  EXPECT_EQ(read(list.bytes(list.dict({{key, value}}))), nullptr);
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

// Each array holds the next object twice: 28 small objects stand for a tree
// of 2^27 nodes.
std::string doublingList(int levels, const std::string& leaf) {
  BinaryList list;
  size_t next = list.text(leaf);
  for (int i = 0; i < levels; ++i) next = list.array({next, next});
  return list.bytes(next);
}

TEST(PropertyListTest, BinaryListsAreExpandedOnlyWithinTheirBounds) {
  auto chain = [](int depth) {
    BinaryList list;
    size_t next = list.text("leaf");
    for (int i = 0; i < depth; ++i) next = list.array({next});
    return list.bytes(next);
  };
  auto selfReference = [] {
    BinaryList list;
    const size_t array = list.reserveArray(1);
    list.setArrayItem(array, 0, array);
    return list.bytes(array);
  };
  auto sharedText = [](size_t textBytes, size_t uses) {
    BinaryList list;
    const size_t text = list.text(std::string(textBytes, 'x'));
    return list.bytes(list.array(std::vector<size_t>(uses, text)));
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool readable;
  };
  const std::vector<Case> cases = {
      {"a few shared levels", doublingList(4, "x"), true},
      {"doubling to 2^27 nodes", doublingList(27, "x"), false},
      {"doubling to 2^60 nodes", doublingList(60, "x"), false},
      {"a text named a few times", sharedText(16, 100), true},
      {"a long text named many times", sharedText(4096, 20000), false},
      {"a chain at the bound", chain(kMaxPlistDepth), true},
      {"a chain past the bound", chain(kMaxPlistDepth + 1), false},
      {"an array that holds itself", selfReference(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.bytes) != nullptr, c.readable)
        << c.name << " (" << c.bytes.size() << " bytes)";
  }
}

TEST(PropertyListTest, RefusesMalformedBinaryLists) {
  BinaryList list;
  const size_t key = list.text("k");
  const size_t value = list.text("v");
  const std::string good = list.bytes(list.dict({{key, value}}));
  ASSERT_NE(read(good), nullptr);
  auto changed = [&](size_t fromEnd, char byte) {
    std::string bytes = good;
    bytes[bytes.size() - fromEnd] = byte;
    return bytes;
  };
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"only the magic", "bplist00"},
      {"cut trailer", good.substr(0, good.size() - 5)},
      {"no objects", changed(17, 0)},
      {"top beyond the objects", changed(9, 9)},
      {"table beyond the file", changed(1, '\x7F')},
      {"offset size 9", changed(26, 9)},
      {"reference size 0", changed(25, 0)},
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(read(bytes), nullptr) << name;
}

}  // namespace
}  // namespace PropertyList
}  // namespace BriselUtils
