// The XML form of property lists, read with the XML wrapper's parse and
// turned into a libplist tree. Private to the property-list reader.
#ifndef TESSALY_UTILS_PROPERTY_LIST_XML_H_
#define TESSALY_UTILS_PROPERTY_LIST_XML_H_

#include <cstddef>
#include <string>

namespace BriselUtils {
namespace PropertyList {

// The binary form ("bplist00") of the XML property list in the `size` bytes
// at `data`, for libplist's binary reader, whose dictionaries cost linear
// time whatever their keys (its insertion of keys one by one does not).
// False, out unchanged, when the bytes are not an XML property list or pass
// a bound of property_list.h. On a repeated key of a dictionary the last
// value stays, in the place of the first key.
bool xmlToBinary(const char* data, size_t size, std::string& out);

}  // namespace PropertyList
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_PROPERTY_LIST_XML_H_
