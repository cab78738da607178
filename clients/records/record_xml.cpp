#include "clients/records/record_xml.h"

#include "utils/xml_text.h"

namespace RecordXml {

void Writer::addBool(const char* name, bool value, void* parent) {
  addText(name, value ? "true" : "false", parent);
}

void Writer::addInt(const char* name, int value, void* parent) {
  addText(name, std::to_string(value), parent);
}

void Writer::addEntries(const std::map<std::string, std::string>& entries) {
  for (const auto& [key, value] : entries) {
    if (BriselUtils::IsXmlName(key)) addText(key.c_str(), value);
  }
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
