#include "utils/property_list.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
#include <vector>

#include "utils/string_encodings.h"

namespace BriselUtils {
namespace PropertyList {
namespace {

constexpr char kBinaryMagic[] = "bplist00";
constexpr size_t kBinaryMagicSize = 8;
constexpr size_t kBinaryTrailerSize = 32;
// Seconds from the Unix epoch to the property lists' epoch, 2001-01-01.
constexpr int64_t kPlistEpoch = 978307200;

// Frees a tree whose depth the caller has bounded.
void freeTree(plist_t node) {
  if (node != nullptr) plist_free(node);
}

// The XML form, tokenised here rather than by libplist: its parser frees a
// half-built tree recursively when the document turns out bad, so a deep
// document overflows the stack before any bound on the result could apply.
// This reader counts depth on the elements it builds, so comments,
// processing instructions and CDATA sections cannot hide anything.
class XmlPlistReader {
 public:
  XmlPlistReader(const char* data, size_t size) : mAt(data), mEnd(data + size) {}

  plist_t read() {
    plist_t root = nullptr;
    bool ok = false;
    try {
      ok = parseDocument(root);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (!ok) {
      freeTree(root);
      return nullptr;
    }
    return root;
  }

 private:
  struct Frame {
    plist_t node;
    bool isDict;
    bool hasKey;
    std::string key;
    uint64_t keys = 0;
  };

  bool atText(const char* text) const {
    const size_t length = std::strlen(text);
    return static_cast<size_t>(mEnd - mAt) >= length && std::memcmp(mAt, text, length) == 0;
  }

  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  void skipSpace() {
    while (mAt < mEnd && isSpace(*mAt)) ++mAt;
  }

  // Moves past the next `text`; false when there is none.
  bool skipPast(const char* text) {
    const std::string_view rest(mAt, static_cast<size_t>(mEnd - mAt));
    const size_t found = rest.find(text);
    if (found == std::string_view::npos) return false;
    mAt += found + std::strlen(text);
    return true;
  }

  // A document type declaration without an internal subset: no list of this
  // system declares entities, and their expansion is nothing to take in.
  bool skipDoctype() {
    char quote = 0;
    for (; mAt < mEnd; ++mAt) {
      const char c = *mAt;
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        return false;
      } else if (c == '>') {
        ++mAt;
        return true;
      }
    }
    return false;
  }

  // Whitespace, comments and processing instructions; the declaration of the
  // document type too where `doctype` allows it.
  bool skipMisc(bool doctype) {
    for (;;) {
      skipSpace();
      if (atText("<?")) {
        if (!skipPast("?>")) return false;
      } else if (atText("<!--")) {
        mAt += 4;
        if (!skipPast("-->")) return false;
      } else if (doctype && atText("<!DOCTYPE")) {
        mAt += 9;
        if (!skipDoctype()) return false;
      } else {
        return true;
      }
    }
  }

  static bool isNameChar(char c) {
    return !isSpace(c) && c != '/' && c != '>' && c != '<' && c != '=' && c != '"' && c != '\'';
  }

  // At '<' of a start tag: reads its name and skips its attributes.
  bool readStartTag(std::string& name, bool& empty) {
    ++mAt;
    const char* start = mAt;
    while (mAt < mEnd && isNameChar(*mAt)) ++mAt;
    name.assign(start, static_cast<size_t>(mAt - start));
    if (name.empty()) return false;
    for (;;) {
      skipSpace();
      if (mAt >= mEnd) return false;
      if (*mAt == '>') {
        ++mAt;
        empty = false;
        return true;
      }
      if (atText("/>")) {
        mAt += 2;
        empty = true;
        return true;
      }
      const char* attribute = mAt;
      while (mAt < mEnd && isNameChar(*mAt)) ++mAt;
      if (mAt == attribute) return false;
      skipSpace();
      if (mAt >= mEnd || *mAt != '=') return false;
      ++mAt;
      skipSpace();
      if (mAt >= mEnd || (*mAt != '"' && *mAt != '\'')) return false;
      const char quote = *mAt++;
      while (mAt < mEnd && *mAt != quote && *mAt != '<') ++mAt;
      if (mAt >= mEnd || *mAt != quote) return false;
      ++mAt;
    }
  }

  // At "</": true when the end tag closes `name`.
  bool readEndTag(const std::string& name) {
    mAt += 2;
    if (static_cast<size_t>(mEnd - mAt) < name.size() ||
        std::memcmp(mAt, name.data(), name.size()) != 0) {
      return false;
    }
    mAt += name.size();
    skipSpace();
    if (mAt >= mEnd || *mAt != '>') return false;
    ++mAt;
    return true;
  }

  // At '&': appends the character the reference stands for. Only the
  // predefined entities and character references exist without a DTD.
  bool readReference(std::string& out) {
    const char* semicolon = static_cast<const char*>(
        std::memchr(mAt, ';', static_cast<size_t>(std::min<ptrdiff_t>(mEnd - mAt, 12))));
    if (semicolon == nullptr) return false;
    const std::string_view name(mAt + 1, static_cast<size_t>(semicolon - mAt - 1));
    mAt = semicolon + 1;
    static const struct {
      const char* name;
      char value;
    } kEntities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : kEntities) {
      if (name == entity.name) {
        out += entity.value;
        return true;
      }
    }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const char* first = name.data() + (hex ? 2 : 1);
    const char* last = name.data() + name.size();
    uint32_t cp = 0;
    const auto result = std::from_chars(first, last, cp, hex ? 16 : 10);
    if (first == last || result.ec != std::errc() || result.ptr != last) return false;
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    StringUtils::AppendUTF8(cp, out);
    return true;
  }

  // The text of a leaf element up to its end tag, which is consumed.
  bool readText(const std::string& name, std::string& out) {
    while (mAt < mEnd) {
      const char c = *mAt;
      if (c == '&') {
        if (!readReference(out)) return false;
      } else if (c != '<') {
        out += c;
        ++mAt;
      } else if (atText("</")) {
        return readEndTag(name);
      } else if (atText("<![CDATA[")) {
        mAt += 9;
        const char* start = mAt;
        if (!skipPast("]]>")) return false;
        out.append(start, static_cast<size_t>(mAt - 3 - start));
      } else if (atText("<!--")) {
        mAt += 4;
        if (!skipPast("-->")) return false;
      } else {
        return false;
      }
    }
    return false;
  }

  static std::string_view trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isSpace(text[first])) ++first;
    while (last > first && isSpace(text[last - 1])) --last;
    return std::string_view(text).substr(first, last - first);
  }

  static plist_t integerNode(const std::string& text) {
    std::string_view digits = trimmed(text);
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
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
      const auto result =
          std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
      if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return nullptr;
    } else if (!trimmed(text).empty()) {
      return nullptr;
    }
    return plist_new_uint(negative ? ~value + 1 : value);
  }

  static plist_t realNode(const std::string& text) {
    const std::string_view digits = trimmed(text);
    double value = 0;
    if (!digits.empty()) {
      const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return nullptr;
    }
    return plist_new_real(value);
  }

  // Days from 1970-01-01 to the given civil date (proleptic Gregorian).
  static int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
  }

  static plist_t dateNode(const std::string& text) {
    const std::string value(trimmed(text));
    int year, month, day, hour, minute, second;
    char zone = 0;
    int consumed = 0;
    if (std::sscanf(value.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &year, &month, &day, &hour,
                    &minute, &second, &zone, &consumed) != 7 ||
        zone != 'Z' || static_cast<size_t>(consumed) != value.size() || month < 1 || month > 12 ||
        day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || hour < 0 || minute < 0 ||
        second < 0) {
      return nullptr;
    }
    const int64_t seconds =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
        hour * 3600 + minute * 60 + second - kPlistEpoch;
    if (seconds < INT32_MIN || seconds > INT32_MAX) return nullptr;
    return plist_new_date(static_cast<int32_t>(seconds), 0);
  }

  static plist_t dataNode(const std::string& text) {
    std::string bytes;
    bool ok = false;
    StringUtils::Base64Decode(text.begin(), text.end(), std::back_inserter(bytes), ok);
    if (!ok) return nullptr;
    return plist_new_data(bytes.data(), bytes.size());
  }

  // The leaf element `name` whose start tag has just been read.
  plist_t readLeaf(const std::string& name, bool empty) {
    std::string text;
    if (!empty && !readText(name, text)) return nullptr;
    if (name == "string") {
      return text.find('\0') == std::string::npos ? plist_new_string(text.c_str()) : nullptr;
    }
    if (name == "integer") return integerNode(text);
    if (name == "real") return realNode(text);
    if (name == "date") return dateNode(text);
    if (name == "data") return dataNode(text);
    if (name == "true" || name == "false") {
      return trimmed(text).empty() ? plist_new_bool(name == "true") : nullptr;
    }
    return nullptr;
  }

  // Hangs a new node under the open container, or makes it the root.
  bool attach(plist_t node, std::vector<Frame>& open, plist_t& root) {
    if (open.empty()) {
      if (root != nullptr) {
        freeTree(node);
        return false;
      }
      root = node;
      return true;
    }
    Frame& parent = open.back();
    if (parent.isDict) {
      plist_dict_set_item(parent.node, parent.key.c_str(), node);
      parent.hasKey = false;
    } else {
      plist_array_append_item(parent.node, node);
    }
    return true;
  }

  // One value, built without recursion; `root` holds whatever was built, so
  // that a failure can free it.
  bool parseValue(plist_t& root) {
    std::vector<Frame> open;
    uint64_t nodes = 0;
    do {
      if (!skipMisc(false) || mAt >= mEnd || *mAt != '<') return false;
      if (atText("</")) {
        if (open.empty() || (open.back().isDict && open.back().hasKey)) return false;
        if (!readEndTag(open.back().isDict ? "dict" : "array")) return false;
        open.pop_back();
        continue;
      }
      std::string name;
      bool empty = false;
      if (!readStartTag(name, empty)) return false;
      if (++nodes > kMaxPlistNodes) return false;
      if (!open.empty() && open.back().isDict && !open.back().hasKey) {
        Frame& dict = open.back();
        if (name != "key" || ++dict.keys > kMaxPlistDictKeys) return false;
        dict.key.clear();
        if (!empty && !readText(name, dict.key)) return false;
        if (dict.key.find('\0') != std::string::npos) return false;
        dict.hasKey = true;
        continue;
      }
      const bool isDict = name == "dict";
      if (isDict || name == "array") {
        if (!empty && open.size() >= static_cast<size_t>(kMaxPlistDepth)) return false;
        plist_t node = isDict ? plist_new_dict() : plist_new_array();
        if (!attach(node, open, root)) return false;
        if (!empty) open.push_back({node, isDict, false, std::string(), 0});
        continue;
      }
      plist_t leaf = readLeaf(name, empty);
      if (leaf == nullptr || !attach(leaf, open, root)) return false;
    } while (!open.empty());
    return true;
  }

  bool parseDocument(plist_t& root) {
    if (!skipMisc(true)) return false;
    bool wrapped = false;
    if (atText("<plist") && mAt + 6 < mEnd && !isNameChar(mAt[6])) {
      std::string name;
      bool empty = false;
      if (!readStartTag(name, empty) || empty) return false;
      wrapped = true;
    }
    if (!parseValue(root)) return false;
    if (!skipMisc(false)) return false;
    if (wrapped) {
      if (!atText("</") || !readEndTag("plist") || !skipMisc(false)) return false;
    }
    return mAt == mEnd;
  }

  const char* mAt;
  const char* mEnd;
};

// The binary form: its objects are checked before libplist sees them. A
// container names its children by object number, so one object can stand in
// many places (and libplist copies it into each) and a list can name itself.
class BinaryPlistCheck {
 public:
  BinaryPlistCheck(const unsigned char* data, size_t size) : mData(data), mSize(size) {}

  bool withinBounds() {
    if (mSize < kBinaryMagicSize + kBinaryTrailerSize) return false;
    const unsigned char* trailer = mData + mSize - kBinaryTrailerSize;
    mOffsetSize = trailer[6];
    mRefSize = trailer[7];
    const uint64_t objects = bigEndian(trailer + 8, 8);
    const uint64_t top = bigEndian(trailer + 16, 8);
    mTableOffset = bigEndian(trailer + 24, 8);
    mEndOfObjects = mSize - kBinaryTrailerSize;
    if (!validIntSize(mOffsetSize) || !validIntSize(mRefSize)) return false;
    // Each object named in the table costs the check below its bookkeeping,
    // read or not; a list never needs more objects than it may hold nodes.
    if (objects == 0 || objects > kMaxPlistNodes || top >= objects ||
        mTableOffset < kBinaryMagicSize || mTableOffset > mEndOfObjects ||
        objects > (mEndOfObjects - mTableOffset) / mOffsetSize) {
      return false;
    }
    mObjects = objects;
    mBudget = kMaxBinaryPlistExpansion * static_cast<uint64_t>(mSize);
    mState.assign(objects, kUnvisited);
    mCost.assign(objects, 0);
    mDepth.assign(objects, 0);
    mNodes.assign(objects, 0);
    return evaluate(top);
  }

 private:
  enum State : unsigned char { kUnvisited, kInProgress, kDone };

  struct Object {
    bool container = false;
    uint64_t payload = 0;
    uint64_t children = 0;       // references that follow at refs
    uint64_t refs = 0;           // offset of the first reference
    uint64_t valueRefStart = 0;  // dictionaries: index where the values begin
  };

  struct Visit {
    uint64_t index;
    Object object;
    uint64_t next;
  };

  // libplist writes offsets of three bytes, too.
  static bool validIntSize(unsigned size) { return size >= 1 && size <= 8; }

  static uint64_t bigEndian(const unsigned char* bytes, unsigned size) {
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) value = (value << 8) | bytes[i];
    return value;
  }

  // A count in the object's marker, or in the integer object after it.
  bool readCount(uint64_t& at, unsigned info, uint64_t& count) const {
    if (info != 0x0F) {
      count = info;
      return true;
    }
    if (at >= mEndOfObjects) return false;
    const unsigned char marker = mData[at++];
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3) return false;
    const unsigned size = 1u << (marker & 0x0F);
    if (size > mEndOfObjects - at) return false;
    count = bigEndian(mData + at, size);
    at += size;
    return true;
  }

  bool readObject(uint64_t index, Object& object) const {
    const uint64_t offset = bigEndian(mData + mTableOffset + index * mOffsetSize, mOffsetSize);
    if (offset < kBinaryMagicSize || offset >= mEndOfObjects) return false;
    uint64_t at = offset + 1;
    const unsigned char marker = mData[offset];
    const unsigned type = marker >> 4;
    const unsigned info = marker & 0x0F;
    uint64_t count = 0;
    uint64_t payload = 0;
    switch (type) {
      case 0x0:  // null, false, true, fill
        return true;
      case 0x1:  // integer
      case 0x2:  // real
      case 0x8:  // unique id
        payload = type == 0x8 ? info + 1u : 1u << (info & 0x07);
        break;
      case 0x3:  // date
        payload = 8;
        break;
      case 0x4:  // data
      case 0x5:  // ASCII text
      case 0x6:  // UTF-16 text
        if (!readCount(at, info, count)) return false;
        if (type == 0x6 && count > UINT64_MAX / 2) return false;
        payload = type == 0x6 ? count * 2 : count;
        break;
      case 0xA:  // array
      case 0xC:  // set
      case 0xD:  // dictionary
        if (!readCount(at, info, count)) return false;
        if (type == 0xD && count > kMaxPlistDictKeys) return false;
        object.container = true;
        object.children = type == 0xD ? count * 2 : count;
        if (count > mEndOfObjects || object.children > (mEndOfObjects - at) / mRefSize) {
          return false;
        }
        object.refs = at;
        object.valueRefStart = type == 0xD ? count : 0;
        return true;
      default:
        return false;
    }
    if (payload > mEndOfObjects - at) return false;
    if ((type == 0x5 || type == 0x6) && holdsNul(at, payload, type == 0x6 ? 2 : 1)) return false;
    object.payload = payload;
    return true;
  }

  // libplist ends a text at its first NUL and drops the rest without a word;
  // such a text is refused here as it is in the XML form.
  bool holdsNul(uint64_t at, uint64_t size, unsigned unit) const {
    for (uint64_t i = 0; i + unit <= size; i += unit) {
      if (mData[at + i] == 0 && (unit == 1 || mData[at + i + 1] == 0)) return true;
    }
    return false;
  }

  uint64_t childAt(const Object& object, uint64_t i) const {
    return bigEndian(mData + object.refs + i * mRefSize, mRefSize);
  }

  static uint64_t saturatingAdd(uint64_t a, uint64_t b, uint64_t limit) {
    return a > limit || b > limit - a ? limit + 1 : a + b;
  }

  // Depth, node count and cost of the tree libplist would build from `top`,
  // each object evaluated once, without recursion; false as soon as a bound
  // is passed or an object is malformed or contains itself.
  bool evaluate(uint64_t top) {
    std::vector<Visit> stack;
    if (!enter(top, stack)) return false;
    while (!stack.empty()) {
      Visit& visit = stack.back();
      if (visit.next < visit.object.children) {
        const uint64_t child = childAt(visit.object, visit.next);
        if (child >= mObjects || mState[child] == kInProgress) return false;
        const bool isValue =
            visit.object.valueRefStart == 0 || visit.next >= visit.object.valueRefStart;
        ++visit.next;
        if (mState[child] == kUnvisited) {
          if (!enter(child, stack)) return false;
          continue;
        }
        if (!addChild(stack.back(), child, isValue)) return false;
        continue;
      }
      const uint64_t done = visit.index;
      mState[done] = kDone;
      stack.pop_back();
      if (stack.empty()) break;
      Visit& parent = stack.back();
      const bool isValue =
          parent.object.valueRefStart == 0 || parent.next - 1 >= parent.object.valueRefStart;
      if (!addChild(parent, done, isValue)) return false;
    }
    return mDepth[top] <= static_cast<uint64_t>(kMaxPlistDepth) && mNodes[top] <= kMaxPlistNodes &&
           mCost[top] <= mBudget;
  }

  bool enter(uint64_t index, std::vector<Visit>& stack) {
    Visit visit{index, Object(), 0};
    if (!readObject(index, visit.object)) return false;
    mState[index] = kInProgress;
    mCost[index] = kPlistNodeCost + visit.object.payload;
    mNodes[index] = 1;
    mDepth[index] = visit.object.container ? 1 : 0;
    if (mCost[index] > mBudget) return false;
    if (stack.size() >= static_cast<size_t>(kMaxPlistDepth) && visit.object.container) {
      return false;
    }
    stack.push_back(visit);
    return true;
  }

  bool addChild(const Visit& parent, uint64_t child, bool isValue) {
    const uint64_t at = parent.index;
    mCost[at] = saturatingAdd(mCost[at], mCost[child], mBudget);
    mNodes[at] = saturatingAdd(mNodes[at], mNodes[child], kMaxPlistNodes);
    if (isValue && mDepth[child] + 1 > mDepth[at]) mDepth[at] = mDepth[child] + 1;
    return mCost[at] <= mBudget && mNodes[at] <= kMaxPlistNodes &&
           mDepth[at] <= static_cast<uint64_t>(kMaxPlistDepth);
  }

  const unsigned char* mData;
  size_t mSize;
  unsigned mOffsetSize = 0;
  unsigned mRefSize = 0;
  uint64_t mTableOffset = 0;
  uint64_t mEndOfObjects = 0;
  uint64_t mObjects = 0;
  uint64_t mBudget = 0;
  std::vector<State> mState;
  std::vector<uint64_t> mCost;
  std::vector<uint64_t> mDepth;
  std::vector<uint64_t> mNodes;
};

// Depth and node count of a parsed tree, walked without recursion.
bool treeWithinBounds(plist_t root) {
  std::vector<std::pair<plist_t, int>> pending = {{root, 1}};
  uint64_t nodes = 0;
  while (!pending.empty()) {
    const plist_t node = pending.back().first;
    const int depth = pending.back().second;
    pending.pop_back();
    const plist_type type = plist_get_node_type(node);
    nodes += type == PLIST_DICT ? 1 + plist_dict_get_size(node) : 1;
    if (nodes > kMaxPlistNodes) return false;
    if (type != PLIST_ARRAY && type != PLIST_DICT) continue;
    if (depth > kMaxPlistDepth) return false;
    findChild(node, [&](plist_t child) {
      pending.emplace_back(child, depth + 1);
      return false;
    });
  }
  return true;
}

plist_t parse(const char* data, size_t size) {
  if (data == nullptr || size == 0 || size > UINT32_MAX) return nullptr;
  if (size >= kBinaryMagicSize && std::memcmp(data, kBinaryMagic, kBinaryMagicSize) == 0) {
    BinaryPlistCheck check(reinterpret_cast<const unsigned char*>(data), size);
    if (!check.withinBounds()) return nullptr;
    plist_t root = nullptr;
    plist_from_bin(data, static_cast<uint32_t>(size), &root);
    return root;
  }
  if (std::memchr(data, '\0', size) != nullptr) return nullptr;
  return XmlPlistReader(data, size).read();
}

}  // namespace

void PlistDeleter::operator()(void* node) const { freeTree(node); }

PlistHolder readPropertyList(const char* data, size_t size) {
  try {
    PlistHolder root(parse(data, size));
    if (root && !treeWithinBounds(root.get())) root.reset();
    return root;
  } catch (const std::bad_alloc&) {
    return PlistHolder();
  }
}

bool isOfType(plist_t node, plist_type type) {
  return node != nullptr && plist_get_node_type(node) == type;
}

bool stringValue(plist_t node, std::string& out) {
  if (!isOfType(node, PLIST_STRING)) return false;
  uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  if (text == nullptr || std::memchr(text, '\0', length) != nullptr) return false;
  try {
    out.assign(text, length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Through libplist's iterators: an index lookup walks the list from its
// start on arrays that have no index. The iterator is freed also when
// `visit` throws.
void findChild(plist_t node, const std::function<bool(plist_t)>& visit) {
  const plist_type type = node != nullptr ? plist_get_node_type(node) : PLIST_NONE;
  using Iterator = std::unique_ptr<void, decltype(&free)>;
  if (type == PLIST_ARRAY) {
    plist_array_iter iter = nullptr;
    plist_array_new_iter(node, &iter);
    const Iterator held(iter, &free);
    if (iter == nullptr) return;
    for (;;) {
      plist_t item = nullptr;
      plist_array_next_item(node, iter, &item);
      if (item == nullptr || visit(item)) break;
    }
  } else if (type == PLIST_DICT) {
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    const Iterator held(iter, &free);
    if (iter == nullptr) return;
    for (;;) {
      plist_t item = nullptr;
      plist_dict_next_item(node, iter, nullptr, &item);
      if (item == nullptr || visit(item)) break;
    }
  }
}

bool dictString(plist_t dict, const char* key, std::string& out) {
  if (!isOfType(dict, PLIST_DICT)) return false;
  return stringValue(plist_dict_get_item(dict, key), out);
}

}  // namespace PropertyList
}  // namespace BriselUtils
