// The checks of binary property lists (property_list_binary.cpp), through
// the reader of property_list.h.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "utils/property_list.h"
#include "utils/property_list_test_support.h"

namespace BriselUtils {
namespace PropertyList {
namespace {

using namespace std::string_literals;
using testsupport::BinaryList;
using testsupport::read;
using testsupport::textOf;

// The check keeps a few bytes for every object of the offset table, read or
// not: a list of one value whose table names it a billion times would take
// gigabytes. More objects than a list may hold nodes are refused.
TEST(PropertyListTest, BinaryObjectTableIsBounded) {
  // Eight bytes, highest first, as the trailer stores its three numbers: 9 becomes seven zero
  // bytes and then 0x09.
  auto bigEndian = [](uint64_t value) {
    std::string out;
    for (int i = 7; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  // The offset table starts at 9, after eight bytes of magic and the one-byte object. Offsets of
  // one byte keep the largest list here near a megabyte.
  auto listNamingTrue = [&](uint64_t objects) {
    // One "true" object at offset 8; every entry of the table names it.
    return "bplist00\x09"s + std::string(objects, '\x08') + std::string(6, '\0') + "\x01\x01" +
           bigEndian(objects) + bigEndian(0) + bigEndian(9);
  };
  struct Case {
    uint64_t objects;
    bool readable;
  };
  // The table really holds every entry it claims, so the last case passes the test that the table
  // fits the file, and the object count alone refuses it.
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
  // More than 14 items do not fit in the marker's low four bits, so the reader has to take the
  // count from the integer object after it.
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
  // The texts differ, so each needs an object of its own. With their markers they take 108890
  // bytes, past the 65535 that two-byte offsets reach.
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
  // The byte 26 from the end is byte 6 of the 32-byte trailer, the offset size. With another width
  // the read below would not exercise three-byte offsets, so the test stops here.
  ASSERT_EQ(largeBytes[largeBytes.size() - 26], 3);
  EXPECT_EQ(textOf(largeBytes, "k"), "large");

  BinaryList list;
  const size_t key = list.text("k");
  const size_t value = list.text("by hand");
  EXPECT_EQ(textOf(list.bytes(list.dict({{key, value}})), "k"), "by hand");
}

TEST(PropertyListTest, RefusesNulInBinaryTexts) {
  // The "s" suffix keeps the bytes from the NUL on; a plain literal would be cut there.
  for (const std::string& text : {"a\0b"s, "\0"s, "ab\0"s}) {
    BinaryList list;
    const size_t key = list.text("k");
    const size_t value = list.text(text);
    EXPECT_EQ(read(list.bytes(list.dict({{key, value}}))), nullptr) << text.size();
  }
  // A key is an object like any other, so the same check must refuse it before it is used as a
  // name.
  BinaryList list;
  const size_t key = list.text("k\0"s);
  const size_t value = list.text("v");
  EXPECT_EQ(read(list.bytes(list.dict({{key, value}}))), nullptr);
}

// Each array holds the next object twice: 28 small objects stand for a tree
// of 2^27 nodes.
std::string doublingList(int levels, const std::string& leaf) {
  BinaryList list;
  size_t next = list.text(leaf);
  // Four levels make 31 nodes costing 31 * 64 + 16 = 2000, within 64 times the list's 82 bytes
  // (5248).
  for (int i = 0; i < levels; ++i) next = list.array({next, next});
  return list.bytes(next);
}

TEST(PropertyListTest, BinaryListsAreExpandedOnlyWithinTheirBounds) {
  // The text adds no depth: `depth` arrays around it count as exactly `depth` levels.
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
  // 100 uses of 16 bytes cost 64 + 100 * 80 = 8064, under the budget of 276 * 64 = 17664. 20000
  // uses of 4096 bytes cost over 83 million against some 2.8 million, though their nodes stay
  // within the node bound.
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
  // The unchanged list must read, or the refusals below would prove nothing about the changed
  // byte.
  ASSERT_NE(read(good), nullptr);
  // Counts from 1 at the last byte, so trailer byte n is at 32 - n: 17 is the low byte of the
  // object count, 9 that of the top object's number.
  auto changed = [&](size_t fromEnd, char byte) {
    std::string bytes = good;
    bytes[bytes.size() - fromEnd] = byte;
    return bytes;
  };
  // The good list has 3 objects and 61 bytes, so top 9 and table offset 127 both lie outside it.
  // The cut one still has room for a trailer, but its fields are read five bytes early and the
  // offset size comes out as 0.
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
