#include "clients/analytics_event.h"

#include "utils/xml_parser.h"

namespace Analytics {

bool VXREvent::addEventAttribute(const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return false;
  params.emplace_back(name, value);
  return true;
}

bool VXREvent::toXMLString(std::string& out) const {
  BriselUtils::XMLParser document;
  void* root = nullptr;
  if (!document.initWithXMLString("<event/>") || !document.getRootNode(root) || root == nullptr) {
    return false;
  }
  if (!document.addChildToNode("eventCode", eventCode, root)) return false;
  const std::pair<const char*, const std::string*> optionalFields[] = {
      {"eventSubCode", &eventSubCode},
      {"userGuid", &userGuid},
      {"eventReqActionCode", &eventReqActionCode},
      {"userTID", &userTID},
      {"blob", &blob},
  };
  for (const auto& [name, text] : optionalFields) {
    if (text->empty()) continue;
    if (!document.addChildToNode(name, *text, root)) return false;
  }
  void* paramData = nullptr;
  if (!document.addChildToNode("eventParamData", "", root, paramData)) return false;
  // A parameter that cannot be written would silently drop data from the
  // report, so it fails the whole document like the fixed elements do.
  for (const auto& [name, value] : params) {
    void* param = nullptr;
    if (!document.addChildToNode("eventParam", value, paramData, param) ||
        !document.addAttributeToNode(param, "name", name)) {
      return false;
    }
  }
  std::string text;
  if (!document.getXMLString(text)) return false;
  out = std::move(text);
  return true;
}

bool ClientAppDescriptor::toXMLString(std::string& out) const {
  BriselUtils::XMLParser document;
  void* root = nullptr;
  if (!document.initWithXMLString("<ClientAppDescriptor/>") || !document.getRootNode(root) ||
      root == nullptr) {
    return false;
  }
  if (!document.addChildToNode("clientAppName", clientAppName, root) ||
      !document.addChildToNode("clientAppVersion", clientAppVersion, root) ||
      !document.addChildToNode("vxrPrefix", vxrPrefix, root)) {
    return false;
  }
  std::string text;
  if (!document.getXMLString(text)) return false;
  out = std::move(text);
  return true;
}

}  // namespace Analytics
