#include "clients/records/status_bar_data.h"

namespace {

const RecordXml::EnumText<StatusBarData::ImageType> kImageTexts[] = {
    {StatusBarData::ImageType::none, "none"},
    {StatusBarData::ImageType::spinner, "spinner"},
    {StatusBarData::ImageType::pause, "pause"},
};

const RecordXml::EnumText<StatusBarData::ActionType> kActionTexts[] = {
    {StatusBarData::ActionType::none, "none"},
    {StatusBarData::ActionType::pause, "pause"},
    {StatusBarData::ActionType::resume, "resume"},
    {StatusBarData::ActionType::text, "text"},
};

}  // namespace

StatusBarData::StatusBarData() = default;

StatusBarData::StatusBarData(const std::string& xml) {
  RecordXml::Reader reader(xml);
  if (!reader.ok()) return;
  readActionReceiverClientInfo(reader, receiver);
  reader.readText("/StatusBar/message", message);
  reader.readText("/StatusBar/progress", progress);
  reader.readText("/StatusBar/actionText", actionText);
  imageType = getImageTypeFromString(reader.textOf("/StatusBar/imageType"));
  actionType = getActionTypeFromString(reader.textOf("/StatusBar/actionType"));
  reader.readText("/StatusBar/onActionMessage", onActionMessage);
  reader.readText("/StatusBar/context", context);
}

std::string StatusBarData::toXmlString() const {
  RecordXml::Writer writer("<StatusBar/>");
  if (!writer.ok()) return "";
  writer.addText("message", message);
  writer.addText("progress", progress);
  writer.addText("actionText", actionText);
  writer.addText("imageType", getStringOfImageType(imageType));
  writer.addText("actionType", getStringOfActionType(actionType));
  writer.addText("onActionMessage", onActionMessage);
  writer.addText("context", context);
  appendActionReceiverClientInfo(writer, receiver);
  return writer.text();
}

StatusBarData::ImageType StatusBarData::getImageTypeFromString(const std::string& text) {
  return RecordXml::EnumFromText(kImageTexts, text, ImageType::none);
}

StatusBarData::ActionType StatusBarData::getActionTypeFromString(const std::string& text) {
  return RecordXml::EnumFromText(kActionTexts, text, ActionType::none);
}

std::string StatusBarData::getStringOfImageType(ImageType type) {
  return RecordXml::EnumToText(kImageTexts, type, "none");
}

std::string StatusBarData::getStringOfActionType(ActionType type) {
  return RecordXml::EnumToText(kActionTexts, type, "none");
}
