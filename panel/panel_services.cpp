// The processor's own requests to the preferences service, FilesPanel_BL and
// the analytics extension.
#include "clients/analytics_event.h"
#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"

using TessalyUtils::BuildRequestXml;
using TessalyUtils::XmlChildren;

std::string TessalyAppBLMessageProcessor::sendSyncMessageToPrefManager(const std::string& name,
                                                                       const std::string& payload) {
  return sendSyncMessageToApplet("Q7Prefs_CoreExt", "1.0", name, payload);
}

std::string TessalyAppBLMessageProcessor::getPreference(const std::string& appID,
                                                        const std::string& key,
                                                        const std::string& defaultValue,
                                                        bool global) {
  XmlChildren children = {
      {"appID", appID}, {"key", key}, {"default", defaultValue}, {"encrypted", "false"}};
  if (global) children.push_back({"global", "true"});
  std::string request;
  if (!BuildRequestXml("<q7prefs/>", children, request)) return "";
  return sendSyncMessageToPrefManager("GetValue", request);
}

bool TessalyAppBLMessageProcessor::setPreference(const std::string& appID, const std::string& key,
                                                 const std::string& value, bool global,
                                                 bool persist) {
  XmlChildren children = {{"appID", appID},
                          {"key", key},
                          {"value", value},
                          {"encrypted", "false"},
                          {"persist", persist ? "true" : "false"}};
  if (global) children.push_back({"global", "true"});
  std::string request;
  if (!BuildRequestXml("<q7prefs/>", children, request)) return false;
  sendSyncMessageToPrefManager("SetValue", request);
  return true;
}

bool TessalyAppBLMessageProcessor::turnFileSyncOn() {
  std::string request;
  if (!BuildRequestXml(
          "<filePrefs/>",
          {{"fileSync", "ON"}, {"source", "Tessaly"}, {"cloudId", activeCloudId.load()}},
          request)) {
    return false;
  }
  sendSyncMessageToApplet("FilesPanel_BL", "1.0", "TurnFileSyncOn", request);
  return true;
}

std::string TessalyAppBLMessageProcessor::getFileSyncPref() {
  std::string request;
  if (!BuildRequestXml("<request/>", {{"cloudId", activeCloudId.load()}}, request)) return "";
  return sendSyncMessageToApplet("FilesPanel_BL", "1.0", "GetFileSyncPref", request);
}

std::string TessalyAppBLMessageProcessor::sendAnalytics(Analytics::VXREvent& event) {
  std::string xml;
  // An event that cannot be written whole is not reported at all.
  if (!event.toXMLString(xml)) return "";
  return sendAsyncMessageToApplet("Analytics_CoreExt", "1.0", "xelt.analytics.vxr.sendEvent", xml);
}
