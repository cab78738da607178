// Test support: reads a payload the way tests compare it, element by element,
// never by its pretty-printed text.
#ifndef TESSALY_TESTING_XML_CHILDREN_H_
#define TESSALY_TESTING_XML_CHILDREN_H_

#include <string>
#include <utility>
#include <vector>

namespace testhost {

// An element as tests see it: its name, its string value, and its attributes
// in document order.
struct XmlElement {
  std::string name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> attributes;

  bool operator==(const XmlElement& other) const {
    return name == other.name && text == other.text && attributes == other.attributes;
  }
};

// The root element's name, or "<not xml>" when the text does not parse.
std::string RootName(const std::string& xml);

// The child elements of the element that `query` selects first (the root when
// the query is empty), in order; comments and text are skipped. Empty when the
// text does not parse or nothing is selected.
std::vector<XmlElement> ChildElements(const std::string& xml, const std::string& query = "");

// Name and text pairs of ChildElements, for compact expectations.
std::vector<std::pair<std::string, std::string>> ChildTexts(const std::string& xml,
                                                            const std::string& query = "");

// The string value of the first node the query selects; "<absent>" when none.
std::string ValueAt(const std::string& xml, const std::string& query);

}  // namespace testhost

#endif  // TESSALY_TESTING_XML_CHILDREN_H_
