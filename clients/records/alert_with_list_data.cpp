#include "clients/records/alert_with_list_data.h"

#include <map>

namespace {

const RecordXml::EnumText<AlertWithListData::AlertType> kTypeTexts[] = {
    {AlertWithListData::AlertType::float_, "float"},
    {AlertWithListData::AlertType::modal, "modal"},
    {AlertWithListData::AlertType::modal_noTitle, "modal_noTitle"},
    {AlertWithListData::AlertType::modal_noTitle_float, "modal_noTitle_float"},
};

const RecordXml::EnumText<AlertWithListData::AlertWithListIconType> kIconTexts[] = {
    {AlertWithListData::AlertWithListIconType::AppsError, "AppsError"},
    {AlertWithListData::AlertWithListIconType::FontsError, "FontsError"},
    {AlertWithListData::AlertWithListIconType::FilesError, "FilesError"},
    {AlertWithListData::AlertWithListIconType::App, "App"},
};

const RecordXml::EnumText<AlertWithListData::AlertTextIcon> kRowIconTexts[] = {
    {AlertWithListData::AlertTextIcon::none, "none"},
    {AlertWithListData::AlertTextIcon::warning, "warning"},
};

AlertWithListData::MessageDetails rowFromMap(const std::map<std::string, std::string>& children) {
  AlertWithListData::MessageDetails row;
  for (const auto& [name, text] : children) {
    if (name == "heading") {
      row.heading = text;
    } else if (name == "subHeading") {
      row.subHeading = text;
    } else if (name == "linkText") {
      row.linkText = text;
    } else if (name == "context") {
      row.context = text;
    } else if (name == "onActionMessage") {
      row.onActionMessage = text;
    } else if (name == "iconType") {
      row.iconType = AlertWithListData::getIconTextTypeFromString(text);
    }
  }
  return row;
}

}  // namespace

AlertWithListData::AlertWithListData() = default;

AlertWithListData::AlertWithListData(const std::string& xml) {
  RecordXml::Reader reader(xml);
  if (!reader.ok()) return;
  readActionReceiverClientInfo(reader, receiver);
  reader.readText("/AlertWithList/heading", heading);
  reader.readText("/AlertWithList/title", title);
  reader.readText("/AlertWithList/subHeading", subHeading);
  reader.readText("/AlertWithList/picture", picture);
  reader.readText("/AlertWithList/linkText", linkText);
  iconType = getIconTypeFromString(reader.textOf("/AlertWithList/iconType"));
  type = getAlertTypeFromString(reader.textOf("/AlertWithList/type"));
  reader.readText("/AlertWithList/onActionMessage", onActionMessage);
  sendViaMainThread = reader.boolOf("/AlertWithList/sendViaMainThread");

  BriselUtils::XMLParser& parser = reader.parser();
  int count = 0;
  void* rows = parser.getNodeListForXQuery("/AlertWithList/messages/message", &count);
  if (rows != nullptr) {
    for (int index = 0; index < count; ++index) {
      void* node = parser.getNodeAtIndexFromNodeList(rows, index);
      if (node == nullptr) continue;
      messages.push_back(rowFromMap(parser.getMapFromNode(node)));
    }
  }

  reader.readText("/AlertWithList/context", context);
  reader.readText("/AlertWithList/okText", okText);
  reader.readText("/AlertWithList/cancelText", cancelText);
  reader.readText("/AlertWithList/tertiatyButtonText", tertiatyButtonText);
}

std::string AlertWithListData::toXmlString() const {
  RecordXml::Writer writer("<AlertWithList/>");
  if (!writer.ok()) return "";
  writer.addText("type", getStringOfAlertType(type));
  writer.addText("title", title);
  writer.addText("heading", heading);
  writer.addText("subHeading", subHeading);
  writer.addText("picture", picture);
  writer.addText("linkText", linkText);
  writer.addText("iconType", getStringOfIconType(iconType));
  writer.addText("onActionMessage", onActionMessage);
  writer.addBool("sendViaMainThread", sendViaMainThread);
  writer.addText("context", context);
  appendActionReceiverClientInfo(writer, receiver);
  writer.addText("okText", okText);
  writer.addText("cancelText", cancelText);
  writer.addText("tertiatyButtonText", tertiatyButtonText);
  void* list = writer.addGroup("messages");
  // Rows appended without their group would read back as fields of the root.
  if (list != nullptr) {
    for (const MessageDetails& row : messages) {
      void* message = writer.addGroup("message", list);
      if (message == nullptr) continue;
      writer.addText("heading", row.heading, message);
      writer.addText("subHeading", row.subHeading, message);
      writer.addText("linkText", row.linkText, message);
      writer.addText("iconType", getStringOfIconTextType(row.iconType), message);
      writer.addText("context", row.context, message);
      writer.addText("onActionMessage", row.onActionMessage, message);
    }
  }
  return writer.text();
}

void AlertWithListData::addMessageDetails(const MessageDetails& row) { messages.push_back(row); }

AlertWithListData::AlertType AlertWithListData::getAlertTypeFromString(const std::string& text) {
  return RecordXml::EnumFromText(kTypeTexts, text, AlertType::modal);
}

AlertWithListData::AlertWithListIconType AlertWithListData::getIconTypeFromString(
    const std::string& text) {
  return RecordXml::EnumFromText(kIconTexts, text, AlertWithListIconType::AppsError);
}

AlertWithListData::AlertTextIcon AlertWithListData::getIconTextTypeFromString(
    const std::string& text) {
  return RecordXml::EnumFromText(kRowIconTexts, text, AlertTextIcon::warning);
}

std::string AlertWithListData::getStringOfAlertType(AlertType type) {
  return RecordXml::EnumToText(kTypeTexts, type, "modal");
}

std::string AlertWithListData::getStringOfIconType(AlertWithListIconType type) {
  return RecordXml::EnumToText(kIconTexts, type, "AppsError");
}

std::string AlertWithListData::getStringOfIconTextType(AlertTextIcon type) {
  return RecordXml::EnumToText(kRowIconTexts, type, "warning");
}
