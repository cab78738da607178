#include "clients/records/header_bar_data.h"

#include "clients/records/record_xml.h"
#include "utils/string_utils.h"

namespace {

// The state travels as its digit; anything else on the wire means 0.
int StateFromText(const std::string& text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') return text[0] - '0';
  return 0;
}

std::string StateToText(int state) {
  return state >= 0 && state <= 3 ? std::to_string(state) : "0";
}

}  // namespace

HeaderBarData::HeaderBarData() = default;

HeaderBarData::HeaderBarData(const std::string& xml) {
  RecordXml::Reader reader(xml);
  if (!reader.ok()) return;
  void* root = nullptr;
  if (reader.parser().getRootNode(root) && root != nullptr) {
    data = reader.parser().getMapFromNode(root);
  }
  reader.readText("/HeaderBar/progress", progress);
  showButton = reader.boolOf("/HeaderBar/showButton");
  reader.readText("/HeaderBar/buttonText", buttonText);
  glowIcon = reader.boolOf("/HeaderBar/glowIcon");
  color = StringUtils::NativeStringToInt(reader.textOf("/HeaderBar/color"));
  headerBarState = StateFromText(reader.textOf("/HeaderBar/headerBarState"));
}

std::string HeaderBarData::toXmlString() const {
  RecordXml::Writer writer("<HeaderBar/>");
  writer.addEntries(data);
  writer.addText("progress", progress);
  writer.addBool("showButton", showButton);
  writer.addText("buttonText", buttonText);
  writer.addBool("glowIcon", glowIcon);
  writer.addInt("color", color);
  writer.addText("headerBarState", StateToText(headerBarState));
  return writer.text();
}

const std::string& HeaderBarData::getData(const std::string& key) const {
  static const std::string* const kEmpty = new std::string();
  auto found = data.find(key);
  return found != data.end() ? found->second : *kEmpty;
}

bool HeaderBarData::hasActionReceiver() const {
  auto found = data.find("actionMessage");
  return found != data.end() && !found->second.empty();
}
