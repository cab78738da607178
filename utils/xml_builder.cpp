#include "utils/xml_builder.h"

#include <utility>

namespace BriselUtils {

XmlBuilder::XmlBuilder(const char* rootLiteral, void* logger) : mLogger(logger), mParser(logger) {
  void* root = nullptr;
  if (mParser.initWithXMLString(rootLiteral) && mParser.getRootNode(root)) mRoot = root;
}

bool XmlBuilder::took(bool appended) {
  mComplete = mComplete && appended;
  return mComplete;
}

void* XmlBuilder::append(const std::string& name, const std::string& text, void* parent,
                         TextSource source) {
  if (!ok()) return nullptr;
  void* target = parent != nullptr ? parent : mRoot;
  void* element = nullptr;
  const bool appended = source == TextSource::peer
                            ? mParser.addChildWithPeerText(name, text, target, element)
                            : mParser.addChildToNode(name, text, target, element);
  return took(appended) ? element : nullptr;
}

void* XmlBuilder::add(const std::string& name, const std::string& text, void* parent) {
  return append(name, text, parent, TextSource::own);
}

void* XmlBuilder::addPeerText(const std::string& name, const std::string& text, void* parent) {
  return append(name, text, parent, TextSource::peer);
}

void XmlBuilder::setAttribute(void* element, const std::string& name, const std::string& value) {
  if (!ok()) return;
  took(element != nullptr && mParser.addAttributeToNode(element, name, value));
}

void XmlBuilder::attach(void* node, void* parent) {
  if (!ok()) return;
  took(node != nullptr && mParser.addChildToNode(node, parent != nullptr ? parent : mRoot));
}

bool XmlBuilder::addRootOf(const std::string& xml, void* parent) {
  if (!ok()) return false;
  XMLParser part(mLogger);
  void* partRoot = nullptr;
  // Each step logs its own refusal; the moved element belongs to this
  // document from here on and outlives `part`.
  part.initWithXMLString(xml);
  part.getRootNode(partRoot);
  return mParser.addChildToNode(partRoot, parent != nullptr ? parent : mRoot);
}

bool XmlBuilder::text(std::string& out) {
  std::string xml;
  if (!ok() || !mParser.getXMLString(xml)) return false;
  out = std::move(xml);
  return true;
}

std::string XmlBuilder::text() {
  std::string xml;
  text(xml);
  return xml;
}

bool BuildRequestXml(const char* root, const XmlChildren& children, std::string& xml) {
  XmlBuilder document(root);
  for (const XmlChild& child : children)
    document.append(child.name, child.text, nullptr, child.source);
  return document.text(xml);
}

}  // namespace BriselUtils
