/*
 * Builds a request by parsing `root` as a document and adding the children under its root node in
 * the given order, with a peer's text and the panel's own text going through different calls.
 */
#include "panel/panel_xml.h"

#include "utils/xml_parser.h"

namespace TessalyUtils {

bool BuildRequestXml(const char* root, const XmlChildren& children, std::string& xml) {
  BriselUtils::XMLParser document;
  void* rootNode = nullptr;
  if (!document.initWithXMLString(root) || !document.getRootNode(rootNode)) return false;
  for (const XmlChild& child : children) {
    const bool added = child.source == TextSource::peer
                           ? document.addChildWithPeerText(child.name, child.text, rootNode)
                           : document.addChildToNode(child.name, child.text, rootNode);
    // One refused child ends the build before `xml` is touched, so the caller's string keeps its
    // old content.
    if (!added) return false;
  }
  return document.getXMLString(xml);
}

}  // namespace TessalyUtils
