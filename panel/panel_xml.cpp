#include "panel/panel_xml.h"

#include "utils/xml_parser.h"

namespace TessalyUtils {

bool BuildRequestXml(const char* root, const XmlChildren& children, std::string& xml) {
  BriselUtils::XMLParser document;
  void* rootNode = nullptr;
  if (!document.initWithXMLString(root) || !document.getRootNode(rootNode)) return false;
  for (const auto& [name, value] : children) document.addChildToNode(name, value, rootNode);
  return document.getXMLString(xml);
}

}  // namespace TessalyUtils
