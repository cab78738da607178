/*
 * Converts between the record and its XML text through RecordXml, with one table serving both
 * directions of the icon text. Reading looks each plain field up by its absolute path, so the
 * order of elements in the input does not matter; writing appends them in a fixed order that the
 * tests pin.
 */
#include "clients/records/tray_notification_data.h"

namespace {

const RecordXml::EnumText<TrayNotificationData::NotificationIconType> kIconTexts[] = {
    {TrayNotificationData::NotificationIconType::info, "info"},
    {TrayNotificationData::NotificationIconType::warning, "warning"},
    {TrayNotificationData::NotificationIconType::error, "error"},
    {TrayNotificationData::NotificationIconType::app, "app"},
};

}  // namespace

TrayNotificationData::TrayNotificationData() = default;

TrayNotificationData::TrayNotificationData(const std::string& xml) {
  RecordXml::Reader reader(xml);
  if (!reader.ok()) return;
  // Not bound to this record's root: under another root the absolute paths below find nothing, yet
  // the receiver is still filled.
  readActionReceiverClientInfo(reader, receiver);
  reader.readText("/TrayNotificationData/onActionMessage", onActionMessage);
  reader.readText("/TrayNotificationData/context", context);
  // Assigned in any case, so a missing element becomes info through the table's fallback.
  iconType = getIconTypeFromString(reader.textOf("/TrayNotificationData/iconType"));
  reader.readText("/TrayNotificationData/message", message);
  reader.readText("/TrayNotificationData/title", title);
  contextHasLocalizationInfo = reader.boolOf("/TrayNotificationData/contextHasLocalizationInfo");
}

std::string TrayNotificationData::toXmlString() const {
  RecordXml::Writer writer("<TrayNotificationData/>");
  if (!writer.ok()) return "";
  writer.addText("iconType", getStringOfIconType(iconType));
  // Title precedes message here, the reverse of their declaration order in the class.
  writer.addText("title", title);
  writer.addText("message", message);
  writer.addText("onActionMessage", onActionMessage);
  writer.addText("context", context);
  writer.addBool("contextHasLocalizationInfo", contextHasLocalizationInfo);
  appendActionReceiverClientInfo(writer, receiver);
  return writer.text();
}

TrayNotificationData::NotificationIconType TrayNotificationData::getIconTypeFromString(
    const std::string& text) {
  return RecordXml::EnumFromText(kIconTexts, text, NotificationIconType::info);
}

std::string TrayNotificationData::getStringOfIconType(NotificationIconType type) {
  return RecordXml::EnumToText(kIconTexts, type, "info");
}
