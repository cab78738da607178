#include "clients/records/notification_icon_data.h"

#include "clients/records/record_xml.h"
#include "utils/string_utils.h"

namespace {

using IconType = NotificationIconData::NotificationIconType;

const RecordXml::EnumText<IconType> kIconTypeTexts[] = {
    {IconType::sync, "sync"},       {IconType::syncerror, "syncerror"},
    {IconType::offline, "offline"}, {IconType::syncpaused, "syncpaused"},
    {IconType::normal, "normal"},
};

}  // namespace

NotificationIconData::NotificationIconData() = default;

NotificationIconData::NotificationIconData(const std::string& xml) {
  RecordXml::Reader reader(xml);
  if (!reader.ok()) return;
  iconType = getIconTypeFromString(reader.textOf("/NotificationIconData/iconType"));
  showCount = reader.boolOf("/NotificationIconData/showCount");
  count = StringUtils::NativeStringToInt(reader.textOf("/NotificationIconData/count"));
}

std::string NotificationIconData::toXmlString() const {
  RecordXml::Writer writer("<NotificationIconData/>");
  writer.addText("iconType", getStringOfIconType(iconType));
  writer.addBool("showCount", showCount);
  writer.addInt("count", count);
  return writer.text();
}

NotificationIconData::NotificationIconType NotificationIconData::getIconTypeFromString(
    const std::string& text) {
  return RecordXml::EnumFromText(kIconTypeTexts, text, NotificationIconType::normal);
}

std::string NotificationIconData::getStringOfIconType(NotificationIconType type) {
  return RecordXml::EnumToText(kIconTypeTexts, type, "normal");
}
