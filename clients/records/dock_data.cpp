#include "clients/records/dock_data.h"

#include "clients/records/record_xml.h"
#include "utils/string_utils.h"

DockData::DockData() = default;

DockData::DockData(const std::string& xml) {
  RecordXml::Reader reader(xml);
  if (!reader.ok()) return;
  showCount = reader.boolOf("/Dock/showCount");
  count = StringUtils::NativeStringToInt(reader.textOf("/Dock/count"));
}

std::string DockData::toXmlString() const {
  RecordXml::Writer writer("<Dock/>");
  writer.addBool("showCount", showCount);
  writer.addInt("count", count);
  return writer.text();
}
