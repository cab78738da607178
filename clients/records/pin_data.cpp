#include "clients/records/pin_data.h"

#include "clients/records/record_xml.h"
#include "utils/string_utils.h"

namespace {

const RecordXml::EnumText<PinData::PinType> kPinTypeTexts[] = {
    {PinData::PinType::none, "none"},
    {PinData::PinType::error, "error"},
};

}  // namespace

PinData::PinData() = default;

PinData::PinData(const std::string& xml) {
  RecordXml::Reader reader(xml);
  if (!reader.ok()) return;
  type = getPinTypeFromString(reader.textOf("/PinData/type"));
  index = StringUtils::NativeStringToInt(reader.textOf("/PinData/index"));
}

std::string PinData::toXmlString() const {
  RecordXml::Writer writer("<PinData/>");
  writer.addText("type", getStringOfPinType(type));
  writer.addInt("index", index);
  return writer.text();
}

PinData::PinType PinData::getPinTypeFromString(const std::string& text) {
  return RecordXml::EnumFromText(kPinTypeTexts, text, PinType::none);
}

std::string PinData::getStringOfPinType(PinType type) {
  return RecordXml::EnumToText(kPinTypeTexts, type, "none");
}
