#include "testing/xml_children.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>

#include "utils/xml_parser.h"

namespace testhost {

std::string RootName(const std::string& xml) {
  BriselUtils::XMLParser parser;
  void* root = nullptr;
  std::string name;
  if (!parser.initWithXMLString(xml) || !parser.getRootNode(root) || root == nullptr ||
      !parser.getNodeTag(root, name)) {
    return "<not xml>";
  }
  return name;
}

std::vector<XmlElement> ChildElements(const std::string& xml, const std::string& query) {
  std::vector<XmlElement> out;
  BriselUtils::XMLParser parser;
  if (!parser.initWithXMLString(xml)) return out;
  void* parent = nullptr;
  if (query.empty()) {
    parser.getRootNode(parent);
  } else {
    parent = parser.getNodeForXQuery(query);
  }
  if (parent == nullptr) return out;
  for (xmlNode* child = static_cast<xmlNode*>(parent)->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    XmlElement element;
    element.name = reinterpret_cast<const char*>(child->name);
    xmlChar* text = xmlNodeGetContent(child);
    element.text = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    for (xmlAttr* attribute = child->properties; attribute; attribute = attribute->next) {
      xmlChar* value = xmlNodeListGetString(child->doc, attribute->children, 1);
      element.attributes.emplace_back(reinterpret_cast<const char*>(attribute->name),
                                      value ? reinterpret_cast<const char*>(value) : "");
      xmlFree(value);
    }
    out.push_back(element);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ChildTexts(const std::string& xml,
                                                            const std::string& query) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const XmlElement& element : ChildElements(xml, query)) {
    out.emplace_back(element.name, element.text);
  }
  return out;
}

std::string ValueAt(const std::string& xml, const std::string& query) {
  BriselUtils::XMLParser parser;
  std::string value;
  if (!parser.initWithXMLString(xml) || !parser.stringValueForXQuery(query, value)) {
    return "<absent>";
  }
  return value;
}

}  // namespace testhost
