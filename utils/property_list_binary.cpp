// The checks of a binary property list before libplist expands it
// (declared in property_list_binary.h): its offsets, its object counts, and
// the depth, node count and cost of the tree it describes.
#include "utils/property_list_binary.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "utils/property_list.h"

namespace BriselUtils {
namespace PropertyList {
namespace {

constexpr char kBinaryMagic[] = "bplist00";
constexpr size_t kBinaryMagicSize = 8;
constexpr size_t kBinaryTrailerSize = 32;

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

}  // namespace

bool isBinaryForm(const char* data, size_t size) {
  return size >= kBinaryMagicSize && std::memcmp(data, kBinaryMagic, kBinaryMagicSize) == 0;
}

bool binaryWithinBounds(const char* data, size_t size) {
  BinaryPlistCheck check(reinterpret_cast<const unsigned char*>(data), size);
  return check.withinBounds();
}

}  // namespace PropertyList
}  // namespace BriselUtils
