// Errors the UI applet reports and the answers to the dialogs they lead to:
// membership, download limit, storage limit, customer support and the
// container's no-network alert; and the UI applet's log text.
#include <string>

#include "clients/analytics_event.h"
#include "clients/container_client.h"
#include "panel/kept_state.h"
#include "panel/panel_config.h"
#include "panel/panel_log.h"
#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/xml_parser.h"

using TessalyUtils::valueAt;

void TessalyAppBLMessageProcessor::formatDateString(std::string& date) {
  const size_t first = date.find('-');
  if (first == std::string::npos) return;
  const size_t second = date.find('-', first + 1);
  if (second == std::string::npos) return;
  const size_t time = date.find('T', second + 1);
  if (time == std::string::npos) return;
  date = date.substr(first + 1, second - first - 1) + "/" +
         date.substr(second + 1, time - second - 1) + "/" + date.substr(0, first);
}

ProcessMessageOutput TessalyAppBLMessageProcessor::ErrorDownloadUnauthorized(
    const std::string& payload) {
  pendingFreeUserRequest = payload;
  sendSyncMessageToApplet("TessalyPanel_UI", "1.0", "ShowFreeUserDialog", "<data/>");
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::AlertResponseFreeUser(
    const std::string& payload) {
  BriselUtils::XMLParser parser;
  std::string answer;
  if (!parser.initWithXMLString(payload) || !parser.stringValueForXQuery("//response", answer) ||
      answer.empty()) {
    return "<error/>";
  }

  // The request stays kept while the user reads the plans page, so that the
  // answer given on coming back is still counted against the asset. Any other
  // answer ends it before the event goes out.
  const bool learn = answer == "Learn";
  const std::string request =
      learn ? pendingFreeUserRequest : TessalyUtils::TakeKept(pendingFreeUserRequest);
  if (!request.empty()) {
    sendDialogAnswerEvent("XELT_ASSETS_TESSALY_FREEUSERS_NOTIFICATION", answer, request);
  }
  if (learn) return LaunchQDMJumpURL("UpgradeNowURL", TessalyConfig::kUpgradeNowURL);
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::ErrorDownloadLimitReached(
    const std::string& payload) {
  BriselUtils::XMLParser parser;
  parser.initWithXMLString(payload);
  const std::string limit = valueAt(parser, "xmldata/limit");
  std::string date = valueAt(parser, "xmldata/date");
  formatDateString(date);
  const std::string header =
      localizationManager.LocalizeString("DownloadLimitDlgHeader", limit.c_str(), nullptr);
  const std::string description = localizationManager.LocalizeString(
      "DownloadLimitDlgDesc", limit.c_str(), date.c_str(), nullptr);

  std::string dialog;
  if (TessalyUtils::BuildRequestXml(
          "<xmldata/>",
          {{"downloadLimitDlgHeader", header, TessalyUtils::TextSource::peer},
           {"downloadLimitDlgDesc", description, TessalyUtils::TextSource::peer}},
          dialog)) {
    sendSyncMessageToApplet("TessalyPanel_UI", "1.0", "DownloadLimitReachedDialog", dialog);
  }
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::AlertResponseStorageLimitReached(
    const std::string&) {
  LaunchQDMJumpURL("ViewArchivedFilesUrl", TessalyConfig::kViewArchivedFilesURL);
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::ErrorTessalyCustomerSupportClicked(
    const std::string&) {
  return LaunchQDMJumpURL("ContactCustomerSupportURL", TessalyConfig::kContactCustomerSupportURL);
}

ProcessMessageOutput TessalyAppBLMessageProcessor::ErrorNoNetwork(const std::string&) {
  // While the proxy dialog is up the network loss is the proxy's doing, and
  // the alert would cover the dialog that fixes it.
  if (isProxyDialogShowing) return ProcessMessageOutput();
  PanelLog(30, "No Network Error Recieved");

  AlertData alert;
  alert.visibilityState = AlertData::ScrimType::no_network;
  alert.showIcon = true;
  alert.iconType = AlertData::AlertIconType::warn;
  alert.isModal = true;
  alert.onActionMessage = "NoInternetScrimClick";
  ContainerClient client(containerClientInfo("Q7Container_BL"), getExternalGateway());
  client.showAlert(alert);
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::NoInternetScrimClick(const std::string&) {
  PanelLog(30, "Retry on No Network");
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::DumpUILogs(const std::string& payload) {
  BriselUtils::XMLParser parser;
  parser.initWithXMLString(payload);
  PanelLog(50, "%s", valueAt(parser, "/xmldata/logInfo").c_str());
  return ProcessMessageOutput();
}
