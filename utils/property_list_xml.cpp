// The XML form of property lists (declared in property_list_xml.h): parsed
// by the XML wrapper and written out in the binary form, with the bounds of
// property_list.h kept on the way, for libplist's binary reader to build.
#include "utils/property_list_xml.h"

#include <libxml/tree.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "utils/property_list.h"
#include "utils/string_encodings.h"
#include "utils/xml_parser_internal.h"

namespace BriselUtils {
namespace PropertyList {
namespace {

// Seconds from the Unix epoch to the property lists' epoch, 2001-01-01.
constexpr int64_t kPlistEpoch = 978307200;
constexpr unsigned kOffsetSize = 8;
constexpr unsigned kRefSize = 4;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isBlankText(const xmlChar* text) {
  for (; text != nullptr && *text != 0; ++text) {
    if (!isBlank(static_cast<char>(*text))) return false;
  }
  return true;
}

// A property-list element: no prefix, and the name given.
bool named(xmlNodePtr node, const char* name) {
  return (node->ns == nullptr || node->ns->prefix == nullptr) &&
         xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

// The next element among `node` and its following siblings; null at the
// end. Comments, processing instructions and blank text are passed over;
// false for anything else, which no list holds between its elements.
bool nextElement(xmlNodePtr node, xmlNodePtr& element) {
  for (; node != nullptr; node = node->next) {
    switch (node->type) {
      case XML_ELEMENT_NODE:
        element = node;
        return true;
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        continue;
      case XML_TEXT_NODE:
        if (isBlankText(node->content)) continue;
        return false;
      default:
        return false;
    }
  }
  element = nullptr;
  return true;
}

// The text of a leaf element: its text and CDATA sections, comments passed
// over; false when it holds anything else.
bool leafText(xmlNodePtr element, std::string& out) {
  out.clear();
  for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content != nullptr) out += reinterpret_cast<const char*>(child->content);
    } else if (child->type != XML_COMMENT_NODE) {
      return false;
    }
  }
  return true;
}

bool parseInteger(std::string_view text, uint64_t& out) {
  std::string_view digits = trimmed(text);
  if (digits.empty()) {
    out = 0;
    return true;
  }
  bool negative = false;
  if (digits[0] == '-' || digits[0] == '+') {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  uint64_t value = 0;
  if (!digits.empty()) {
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return false;
  }
  // From -2^63 up to 2^64 - 1: what the binary form's integers hold.
  if (negative && value > (uint64_t{1} << 63)) return false;
  out = negative ? ~value + 1 : value;
  return true;
}

// Decimal and exponent forms, and the infinities and NaN that lists carry
// as "+infinity", "-infinity" and "nan" (any case, "inf" too).
bool parseReal(std::string_view text, double& out) {
  std::string_view digits = trimmed(text);
  out = 0;
  if (digits.empty()) return true;
  if (digits[0] == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') return false;
  }
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// Seconds since 2001-01-01 of an ISO 8601 time in UTC. The binary form
// holds them as an 8-byte real, so every year the text can name fits.
bool parseDate(std::string_view text, double& out) {
  const std::string value(trimmed(text));
  int year, month, day, hour, minute, second;
  char zone = 0;
  int consumed = 0;
  if (std::sscanf(value.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &year, &month, &day, &hour, &minute,
                  &second, &zone, &consumed) != 7 ||
      zone != 'Z' || static_cast<size_t>(consumed) != value.size() || month < 1 || month > 12 ||
      day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || hour < 0 || minute < 0 ||
      second < 0) {
    return false;
  }
  const int64_t seconds =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second - kPlistEpoch;
  out = static_cast<double>(seconds);
  return true;
}

// The objects of the binary form, appended as the tree is walked. A
// container's number is taken when it opens and its bytes are written when
// it closes, once its children have theirs; the offset table says where
// each object lies, whatever the order.
class BinaryWriter {
 public:
  BinaryWriter() : mBytes("bplist00") {}

  uint64_t reserve() {
    mOffsets.push_back(0);
    return mOffsets.size() - 1;
  }

  uint64_t text(const std::string& value) {
    const uint64_t index = begin();
    bool ascii = true;
    for (char c : value) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
      marker(0x5, value.size());
      mBytes += value;
      return index;
    }
    // The XML parser hands out well-formed UTF-8 only.
    const std::vector<uint16_t> units = StringUtils::UTF16Units(value);
    marker(0x6, units.size());
    for (uint16_t unit : units) bigEndian(unit, 2);
    return index;
  }

  uint64_t data(const std::string& bytes) {
    const uint64_t index = begin();
    marker(0x4, bytes.size());
    mBytes += bytes;
    return index;
  }

  uint64_t integer(uint64_t value) {
    const uint64_t index = begin();
    mBytes += '\x13';
    bigEndian(value, 8);
    return index;
  }

  // Reals (0x2) and dates (0x3) are eight-byte doubles.
  uint64_t real(unsigned type, double value) {
    const uint64_t index = begin();
    mBytes += static_cast<char>((type << 4) | 3);
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value, "a double is eight bytes");
    std::memcpy(&bits, &value, sizeof bits);
    bigEndian(bits, 8);
    return index;
  }

  uint64_t boolean(bool value) {
    const uint64_t index = begin();
    mBytes += value ? '\x09' : '\x08';
    return index;
  }

  void array(uint64_t index, const std::vector<uint64_t>& items) {
    mOffsets[index] = mBytes.size();
    marker(0xA, items.size());
    for (uint64_t item : items) bigEndian(item, kRefSize);
  }

  void dict(uint64_t index, const std::vector<uint64_t>& keys,
            const std::vector<uint64_t>& values) {
    mOffsets[index] = mBytes.size();
    marker(0xD, keys.size());
    for (uint64_t key : keys) bigEndian(key, kRefSize);
    for (uint64_t value : values) bigEndian(value, kRefSize);
  }

  // The whole list, with `top` as its top object.
  std::string finish(uint64_t top) {
    const uint64_t table = mBytes.size();
    for (uint64_t offset : mOffsets) bigEndian(offset, kOffsetSize);
    mBytes.append(6, '\0');
    mBytes += static_cast<char>(kOffsetSize);
    mBytes += static_cast<char>(kRefSize);
    bigEndian(mOffsets.size(), 8);
    bigEndian(top, 8);
    bigEndian(table, 8);
    return std::move(mBytes);
  }

 private:
  uint64_t begin() {
    const uint64_t index = reserve();
    mOffsets[index] = mBytes.size();
    return index;
  }

  void bigEndian(uint64_t value, unsigned size) {
    for (unsigned i = size; i-- > 0;) mBytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }

  // A count in the marker, or in the integer object that follows it.
  void marker(unsigned type, uint64_t count) {
    if (count < 15) {
      mBytes += static_cast<char>((type << 4) | count);
      return;
    }
    mBytes += static_cast<char>((type << 4) | 0x0F);
    mBytes += '\x13';
    bigEndian(count, 8);
  }

  std::string mBytes;
  std::vector<uint64_t> mOffsets;
};

// An open dictionary or array of the walk.
struct Container {
  xmlNodePtr next;
  bool isDict;
  uint64_t index;
  std::vector<uint64_t> keys;
  std::vector<uint64_t> values;
  // Keys seen, to their place: a repeated key's value replaces the earlier
  // one there, in time that does not depend on how the keys hash.
  std::unordered_map<std::string, size_t> places;
  bool hasKey = false;
  std::string key;
  uint64_t keyCount = 0;
};

class TreeConverter {
 public:
  bool convert(xmlNodePtr value, std::string& out) {
    uint64_t top = 0;
    if (!walk(value, top)) return false;
    out = mWriter.finish(top);
    return out.size() <= UINT32_MAX;
  }

 private:
  // The leaf `element` as an object; false for an unknown or malformed one.
  bool leaf(xmlNodePtr element, uint64_t& index) {
    std::string text;
    if (!leafText(element, text)) return false;
    if (named(element, "string")) {
      index = mWriter.text(text);
      return true;
    }
    if (named(element, "integer")) {
      uint64_t value = 0;
      if (!parseInteger(text, value)) return false;
      index = mWriter.integer(value);
      return true;
    }
    if (named(element, "real") || named(element, "date")) {
      const bool date = named(element, "date");
      double value = 0;
      if (!(date ? parseDate(text, value) : parseReal(text, value))) return false;
      index = mWriter.real(date ? 0x3 : 0x2, value);
      return true;
    }
    if (named(element, "data")) {
      std::string bytes;
      bool ok = false;
      StringUtils::Base64Decode(text.begin(), text.end(), std::back_inserter(bytes), ok);
      if (!ok) return false;
      index = mWriter.data(bytes);
      return true;
    }
    if (named(element, "true") || named(element, "false")) {
      if (!trimmed(text).empty()) return false;
      index = mWriter.boolean(named(element, "true"));
      return true;
    }
    return false;
  }

  // Hangs `index` under the open container.
  void attach(Container& parent, uint64_t index) {
    if (!parent.isDict) {
      parent.values.push_back(index);
      return;
    }
    parent.hasKey = false;
    const auto found = parent.places.find(parent.key);
    if (found != parent.places.end()) {
      parent.values[found->second] = index;
      return;
    }
    parent.places.emplace(parent.key, parent.keys.size());
    parent.keys.push_back(mWriter.text(parent.key));
    parent.values.push_back(index);
  }

  // Opens `element` as a container; false past the depth bound.
  bool open(xmlNodePtr element) {
    if (mOpen.size() >= static_cast<size_t>(kMaxXmlPlistDepth)) return false;
    mOpen.emplace_back();
    Container& container = mOpen.back();
    container.next = element->children;
    container.isDict = named(element, "dict");
    container.index = mWriter.reserve();
    return true;
  }

  // The value `element` and all it holds, without recursion.
  bool walk(xmlNodePtr element, uint64_t& top) {
    if (++mNodes > kMaxPlistNodes) return false;
    if (!named(element, "dict") && !named(element, "array")) return leaf(element, top);
    if (!open(element)) return false;
    while (!mOpen.empty()) {
      Container& current = mOpen.back();
      xmlNodePtr child = nullptr;
      if (!nextElement(current.next, child)) return false;
      if (child == nullptr) {
        if (current.hasKey) return false;
        if (current.isDict) {
          mWriter.dict(current.index, current.keys, current.values);
        } else {
          mWriter.array(current.index, current.values);
        }
        const uint64_t done = current.index;
        mOpen.pop_back();
        if (mOpen.empty()) {
          top = done;
        } else {
          attach(mOpen.back(), done);
        }
        continue;
      }
      current.next = child->next;
      if (++mNodes > kMaxPlistNodes) return false;
      if (current.isDict && !current.hasKey) {
        if (!named(child, "key") || ++current.keyCount > kMaxPlistDictKeys) return false;
        if (!leafText(child, current.key)) return false;
        current.hasKey = true;
        continue;
      }
      if (named(child, "dict") || named(child, "array")) {
        if (!open(child)) return false;
        continue;
      }
      uint64_t index = 0;
      if (!leaf(child, index)) return false;
      attach(current, index);
    }
    return true;
  }

  BinaryWriter mWriter;
  std::vector<Container> mOpen;
  uint64_t mNodes = 0;
};

// The one value of the document: the root element, or the one element
// inside a root "plist" element.
bool topValue(xmlDocPtr doc, xmlNodePtr& value) {
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (root == nullptr) return false;
  if (!named(root, "plist")) {
    value = root;
    return true;
  }
  xmlNodePtr after = nullptr;
  return nextElement(root->children, value) && value != nullptr &&
         nextElement(value->next, after) && after == nullptr;
}

struct DocumentDeleter {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

}  // namespace

bool xmlToBinary(const char* data, size_t size, std::string& out) {
  XmlInternal::ReadMode mode;
  mode.declaredEncoding = true;
  mode.keepBlanks = true;
  std::string error;
  std::unique_ptr<xmlDoc, DocumentDeleter> doc(XmlInternal::readDocument(data, size, mode, error));
  xmlNodePtr value = nullptr;
  if (!doc || !topValue(doc.get(), value)) return false;
  return TreeConverter().convert(value, out);
}

}  // namespace PropertyList
}  // namespace BriselUtils
