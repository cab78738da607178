// Small XML documents the panel sends: a root element with text children.
#ifndef TESSALY_PANEL_PANEL_XML_H_
#define TESSALY_PANEL_PANEL_XML_H_

#include <string>
#include <vector>

namespace TessalyUtils {

// Whose text a child carries: the panel's own (a request field, which must be
// written as it is) or a peer's that the receiver is to get in any case.
enum class TextSource { own, peer };

// One child element: its name and its text.
struct XmlChild {
  const char* name;
  std::string text;
  TextSource source = TextSource::own;
};

using XmlChildren = std::vector<XmlChild>;

// Writes the document made from `root` (a literal such as "<q7prefs/>") with
// one text child per entry, in order, into `xml`. Texts are escaped; in a
// peer's text, what XML cannot hold is replaced by U+FFFD and the replacement
// logged. False, with `xml` unchanged, when the document cannot be made or an
// own text cannot be written: a document is never sent with a child missing.
bool BuildRequestXml(const char* root, const XmlChildren& children, std::string& xml);

}  // namespace TessalyUtils

#endif  // TESSALY_PANEL_PANEL_XML_H_
