#include "clients/records/record_xml.h"

namespace RecordXml {

Writer::Writer(const char* rootLiteral) {
  void* root = nullptr;
  if (mParser.initWithXMLString(rootLiteral) && mParser.getRootNode(root)) mRoot = root;
}

void Writer::addText(const char* name, const std::string& value, void* parent) {
  void* target = parent != nullptr ? parent : mRoot;
  if (target != nullptr) mParser.addChildToNode(name, value, target);
}

void Writer::addBool(const char* name, bool value, void* parent) {
  addText(name, value ? "true" : "false", parent);
}

void Writer::addInt(const char* name, int value, void* parent) {
  addText(name, std::to_string(value), parent);
}

void* Writer::addGroup(const char* name, void* parent) {
  void* target = parent != nullptr ? parent : mRoot;
  void* group = nullptr;
  if (target == nullptr || !mParser.addChildToNode(name, "", target, group)) return nullptr;
  return group;
}

std::string Writer::text() {
  std::string xml;
  if (mRoot == nullptr || !mParser.getXMLString(xml)) return "";
  return xml;
}

Reader::Reader(const std::string& xml) : mOk(mParser.initWithXMLString(xml)) {}

void Reader::readText(const std::string& query, std::string& field) {
  if (mOk) mParser.stringValueForXQuery(query, field);
}

std::string Reader::textOf(const std::string& query) {
  std::string value;
  if (mOk) mParser.stringValueForXQuery(query, value);
  return value;
}

}  // namespace RecordXml
