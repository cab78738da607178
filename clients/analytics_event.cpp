#include "clients/analytics_event.h"

#include "utils/xml_builder.h"

namespace Analytics {

bool VXREvent::addEventAttribute(const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return false;
  params.emplace_back(name, value);
  return true;
}

bool VXREvent::toXMLString(std::string& out) const {
  BriselUtils::XmlBuilder document("<event/>");
  document.add("eventCode", eventCode);
  const std::pair<const char*, const std::string*> optionalFields[] = {
      {"eventSubCode", &eventSubCode},
      {"userGuid", &userGuid},
      {"eventReqActionCode", &eventReqActionCode},
      {"userTID", &userTID},
      {"blob", &blob},
  };
  for (const auto& [name, text] : optionalFields) {
    if (!text->empty()) document.add(name, *text);
  }
  void* paramData = document.add("eventParamData", "");
  // A parameter that cannot be written would silently drop data from the
  // report, so it fails the whole document like the fixed elements do.
  for (const auto& [name, value] : params) {
    document.setAttribute(document.add("eventParam", value, paramData), "name", name);
  }
  return document.text(out);
}

bool ClientAppDescriptor::toXMLString(std::string& out) const {
  return BriselUtils::BuildRequestXml("<ClientAppDescriptor/>",
                                      {{"clientAppName", clientAppName},
                                       {"clientAppVersion", clientAppVersion},
                                       {"vxrPrefix", vxrPrefix}},
                                      out);
}

}  // namespace Analytics
