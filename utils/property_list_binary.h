// The binary form ("bplist00") of property lists, checked before libplist's
// binary reader expands it. Private to the property-list reader.
#ifndef TESSALY_UTILS_PROPERTY_LIST_BINARY_H_
#define TESSALY_UTILS_PROPERTY_LIST_BINARY_H_

#include <cstddef>

namespace BriselUtils {
namespace PropertyList {

// True when the `size` bytes at `data` begin with the binary form's magic.
bool isBinaryForm(const char* data, size_t size);

// True when libplist may expand the binary list in the `size` bytes at
// `data`: its trailer, offset table and objects are well formed, no text
// holds a NUL, no object contains itself, and the tree they describe stays
// within the bounds of property_list.h (depth, nodes, dictionary keys,
// expansion). Throws std::bad_alloc when memory runs out.
bool binaryWithinBounds(const char* data, size_t size);

}  // namespace PropertyList
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_PROPERTY_LIST_BINARY_H_
