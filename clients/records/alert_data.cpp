#include "clients/records/alert_data.h"

namespace {

const RecordXml::EnumText<AlertData::AlertIconType> kIconTexts[] = {
    {AlertData::AlertIconType::warn, "warn"},
    {AlertData::AlertIconType::panel, "panel"},
};

const RecordXml::EnumText<AlertData::ScrimType> kScrimTexts[] = {
    {AlertData::ScrimType::modal, "modal"},
    {AlertData::ScrimType::hide_modal, "hide_modal"},
    {AlertData::ScrimType::hide_no_network, "hide_no_network"},
    {AlertData::ScrimType::no_network, "no_network"},
    {AlertData::ScrimType::signin, "signin"},
    {AlertData::ScrimType::generic, "generic"},
    {AlertData::ScrimType::no_network_retryafter, "no_network_retryafter"},
};

}  // namespace

AlertData::AlertData() = default;

AlertData::AlertData(const std::string& xml) {
  RecordXml::Reader reader(xml);
  if (!reader.ok()) return;
  readActionReceiverClientInfo(reader, receiver);
  showIcon = reader.boolOf("/AlertData/showIcon");
  iconType = getAlertIconTypeFromString(reader.textOf("/AlertData/iconType"));
  visibilityState = getScrimTypeFromString(reader.textOf("/AlertData/visibilityState"));
  reader.readText("/AlertData/alertText", alertText);
  isModal = reader.boolOf("/AlertData/isModal");
  reader.readText("/AlertData/onActionMessage", onActionMessage);
  reader.readText("/AlertData/context", context);
  reader.readText("/AlertData/okText", okText);
  reader.readText("/AlertData/cancelText", cancelText);
  reader.readText("/AlertData/titleText", titleText);
}

std::string AlertData::toXmlString() const {
  RecordXml::Writer writer("<AlertData/>");
  if (!writer.ok()) return "";
  writer.addBool("showIcon", showIcon);
  writer.addText("iconType", getStringOfAlertIconType(iconType));
  writer.addText("titleText", titleText);
  writer.addText("alertText", alertText);
  writer.addBool("isModal", isModal);
  writer.addText("onActionMessage", onActionMessage);
  writer.addText("context", context);
  writer.addText("okText", okText);
  writer.addText("cancelText", cancelText);
  writer.addText("visibilityState", getStringOfScrimType(visibilityState));
  appendActionReceiverClientInfo(writer, receiver);
  return writer.text();
}

AlertData::AlertIconType AlertData::getAlertIconTypeFromString(const std::string& text) {
  return RecordXml::EnumFromText(kIconTexts, text, AlertIconType::panel);
}

AlertData::ScrimType AlertData::getScrimTypeFromString(const std::string& text) {
  return RecordXml::EnumFromText(kScrimTexts, text, ScrimType::no_network);
}

std::string AlertData::getStringOfAlertIconType(AlertIconType type) {
  return RecordXml::EnumToText(kIconTexts, type, "panel");
}

std::string AlertData::getStringOfScrimType(ScrimType type) {
  return RecordXml::EnumToText(kScrimTexts, type, "no_network");
}
