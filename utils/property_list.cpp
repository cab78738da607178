// The front of the property-list reader (declared in property_list.h): the
// read that sends each form to its own part (property_list_binary.cpp,
// property_list_xml.cpp) and bounds the tree built, and the lookups on it.
#include "utils/property_list.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "utils/no_throw.h"
#include "utils/property_list_binary.h"
#include "utils/property_list_xml.h"

namespace BriselUtils {
namespace PropertyList {
namespace {

// Frees a tree whose depth the caller has bounded.
void freeTree(plist_t node) {
  if (node != nullptr) plist_free(node);
}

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
  if (isBinaryForm(data, size)) {
    if (!binaryWithinBounds(data, size)) return nullptr;
    plist_t root = nullptr;
    plist_from_bin(data, static_cast<uint32_t>(size), &root);
    return root;
  }
  std::string binary;
  if (!xmlToBinary(data, size, binary)) return nullptr;
  plist_t root = nullptr;
  plist_from_bin(binary.data(), static_cast<uint32_t>(binary.size()), &root);
  return root;
}

}  // namespace

void PlistDeleter::operator()(void* node) const { freeTree(node); }

PlistHolder readPropertyList(const char* data, size_t size) {
  return noThrow(PlistHolder(), [&] {
    PlistHolder root(parse(data, size));
    if (root && !treeWithinBounds(root.get())) root.reset();
    return root;
  });
}

bool isOfType(plist_t node, plist_type type) {
  return node != nullptr && plist_get_node_type(node) == type;
}

bool stringValue(plist_t node, std::string& out) {
  if (!isOfType(node, PLIST_STRING)) return false;
  uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  if (text == nullptr || std::memchr(text, '\0', length) != nullptr) return false;
  return noThrow(false, [&] {
    out.assign(text, length);
    return true;
  });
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
