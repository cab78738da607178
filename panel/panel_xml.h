// Small XML documents the panel sends: a root element with text children.
#ifndef TESSALY_PANEL_PANEL_XML_H_
#define TESSALY_PANEL_PANEL_XML_H_

#include <string>
#include <utility>
#include <vector>

namespace TessalyUtils {

// Child elements in order: element name and its text.
using XmlChildren = std::vector<std::pair<const char*, std::string>>;

// Writes the document made from `root` (a literal such as "<q7prefs/>") with
// one text child per entry, in order, into `xml`. Texts are escaped. False,
// with `xml` unchanged, when the document cannot be made.
bool BuildRequestXml(const char* root, const XmlChildren& children, std::string& xml);

}  // namespace TessalyUtils

#endif  // TESSALY_PANEL_PANEL_XML_H_
