// The helpers shared by the tests of the property-list reader's parts: lists
// read from bytes, XML documents, and binary lists written object by object.
#ifndef TESSALY_UTILS_PROPERTY_LIST_TEST_SUPPORT_H_
#define TESSALY_UTILS_PROPERTY_LIST_TEST_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "utils/property_list.h"

namespace BriselUtils {
namespace PropertyList {
namespace testsupport {

inline std::string repeat(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

inline std::string document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
         "</plist>\n";
}

inline PlistHolder read(const std::string& bytes) {
  return readPropertyList(bytes.data(), bytes.size());
}

// The text of `key` in the list's top dictionary, or "<none>".
inline std::string textOf(const std::string& bytes, const char* key) {
  PlistHolder root = read(bytes);
  std::string out;
  return dictString(root.get(), key, out) ? out : "<none>";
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

}  // namespace testsupport
}  // namespace PropertyList
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_PROPERTY_LIST_TEST_SUPPORT_H_
