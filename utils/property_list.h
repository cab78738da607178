// Property lists from outside the library (a tool's output, a bundle's
// Info.plist, a section of a binary) read into libplist trees, with bounds
// that no input can get past, and length-aware reads of their texts. Nothing
// here throws. The functions below are in property_list.cpp, which hands each
// form to its own part: property_list_xml.cpp and property_list_binary.cpp.
#ifndef TESSALY_UTILS_PROPERTY_LIST_H_
#define TESSALY_UTILS_PROPERTY_LIST_H_

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "utils/xml_parser.h"

namespace BriselUtils {
namespace PropertyList {

// Dictionaries and arrays nest at most this deep in a list that is read:
// libplist builds binary lists and frees every tree recursively, so the depth
// is what the stack must hold. Real lists nest a few levels.
constexpr int kMaxPlistDepth = 512;
// The XML form nests less deep, as far as the XML parser reads (kMaxXmlDepth,
// without libxml2's "huge" mode): its "plist" element takes one level and the
// leaf value inside the deepest container another.
constexpr int kMaxXmlPlistDepth = kMaxXmlDepth - 2;

// A list that is read holds at most this many nodes (dictionary keys count).
constexpr uint64_t kMaxPlistNodes = 1u << 20;

// A dictionary of a list that is read holds at most this many keys. Both
// forms are built by libplist's binary reader, which adds keys in linear
// time whatever they are: its insertion of one key at a time looks each up
// among the earlier ones of the same hash, which keys chosen to collide make
// all of them. Real dictionaries hold dozens.
constexpr uint64_t kMaxPlistDictKeys = 1u << 14;

// A binary list may name one object from many places, and libplist copies the
// object for each; a list is expanded only when its tree costs at most this
// many times its own size, counting kPlistNodeCost bytes for every node plus
// the bytes of its text or data.
constexpr uint64_t kMaxBinaryPlistExpansion = 64;
constexpr uint64_t kPlistNodeCost = 64;

struct PlistDeleter {
  void operator()(void* node) const;
};
// Owns a tree that readPropertyList returned.
using PlistHolder = std::unique_ptr<void, PlistDeleter>;

// The tree of the XML or binary ("bplist00") property list in the `size`
// bytes at `data`. The XML form is read by the XML wrapper's parse, in the
// encoding its byte-order mark or declaration names (UTF-8, UTF-16 and UCS-4
// with a mark or a declaration, and the others libxml2 knows), with the
// predefined entities and character references; its document type
// declaration is never fetched. Null when the bytes are not a property list,
// or when the list nests deeper than kMaxPlistDepth (XML: kMaxXmlPlistDepth),
// holds more than kMaxPlistNodes nodes or a dictionary of more than
// kMaxPlistDictKeys keys, or (binary) names more than kMaxPlistNodes objects
// in its offset table or expands past kMaxBinaryPlistExpansion; also for a
// list with a NUL in a text (libplist would cut the text there, or abort on
// it), and for an XML list that declares an internal DTD subset or passes a
// bound of xml_parser.h. On a repeated key of an XML dictionary the last
// value stays.
PlistHolder readPropertyList(const char* data, size_t size);

// True when `node` is not null and of `type`.
bool isOfType(plist_t node, plist_type type);

// out = the text of the string node, all of its bytes. False, out unchanged,
// for a null node, a node of another type, or a text that holds a NUL byte
// (which no path or version text can).
bool stringValue(plist_t node, std::string& out);

// stringValue of the value of `key` in the dictionary `dict`; false, out
// unchanged, when dict is not a dictionary or the value is missing or no text.
bool dictString(plist_t dict, const char* key, std::string& out);

// Calls `visit` on each item of the array (each value of the dictionary) in
// order until it returns true, walking the list once; nothing for a node of
// another type.
void findChild(plist_t node, const std::function<bool(plist_t)>& visit);

}  // namespace PropertyList
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_PROPERTY_LIST_H_
