// Small handlers that keep the panel in step with the host's sign-in, network
// and cloud state: proxy dialog, renewed access token, panel freeze, cloud
// list, storage quota and active cloud.
#include <map>
#include <string>
#include <utility>

#include "panel/kept_state.h"
#include "panel/panel_log.h"
#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/string_utils.h"
#include "utils/xml_parser.h"

namespace {

constexpr const char kUiApplet[] = "TessalyPanel_UI";

// Free storage below this, in the file-sync component's own unit, counts as
// exhausted.
constexpr long long kMinimumFreeStorage = 10;

}  // namespace

ProcessMessageOutput TessalyAppBLMessageProcessor::ShowingProxyDialog(const std::string&) {
  // Never cleared: once the host has asked for proxy credentials, the
  // no-network alert would only stand in the way of that dialog.
  isProxyDialogShowing = true;
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::UpdateAccessToken(const std::string&) {
  PanelLog(30, "Inside UpdateAccessToken");
  std::string message;
  if (TessalyUtils::BuildRequestXml(
          "<data></data>",
          {{"accessToken", getAuthTokenInternal(false), TessalyUtils::TextSource::peer}},
          message)) {
    sendSyncMessageToApplet(kUiApplet, "1.0", "UpdateAccessToken", message);
  }
  return "Success";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::freezePanel(const std::string&) {
  isPanelFrozen = true;
  return "Success";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::unFreezePanel(const std::string&) {
  isPanelFrozen = false;
  return "Success";
}

void TessalyAppBLMessageProcessor::askPrivateCloudAvailable() {
  TessalyUtils::ApplyAnswerUnlessChanged(
      [this] { return isPrivateCloudAvailable; },
      [this] {
        return sendSyncMessageToApplet("FilesPanel_BL", "1.0", "IsPrivateCloudAvailable", "");
      },
      [this](std::string answer) { isPrivateCloudAvailable = std::move(answer); });
}

ProcessMessageOutput TessalyAppBLMessageProcessor::UpdateCloudList(const std::string&) {
  PanelLog(30, "Inside UpdateCloudList");
  askPrivateCloudAvailable();
  if (!viewInstances.empty()) handleTessalyPanelFeatureState();
  return "Success";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::QuotaResponseFromTidewell(
    const std::string& payload) {
  PanelLog(10, "Received quota response from Tidewell: %s", payload.c_str());
  BriselUtils::XMLParser response;
  if (!response.initWithXMLString(payload)) return "Failure";
  std::string value;
  response.stringValueForXQuery("//response/status", value);
  if (value != "success") return "Failure";
  // A response without a free value leaves the status in the text; it reads as
  // 0, so the quota counts as exhausted rather than as unknown-but-fine.
  response.stringValueForXQuery("//response/storage/free", value);
  isStorageQuotaExceeded = StringUtils::NativeStringToLong(value) < kMinimumFreeStorage;
  PanelLog(30, "Received freeSpace:'%s' in quota response from Tidewell.", value.c_str());
  return "Success";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::UpdateActiveCloudCompleted(
    const std::string& payload) {
  PanelLog(30, "Inside UpdateActiveCloudCompleted");
  BriselUtils::XMLParser update;
  if (!update.initWithXMLString(payload)) return "Failure";
  std::string cloudId;
  if (void* clouds = update.getNodeForXQuery("//message//clouds")) {
    const std::map<std::string, std::string> attributes = update.getAttrsMapOfNode(clouds);
    const auto active = attributes.find("activeCloud");
    if (active != attributes.end()) cloudId = active->second;
  }
  activeCloudId = cloudId;
  std::string message;
  if (TessalyUtils::BuildRequestXml("<data></data>", {{"activeCloudId", cloudId}}, message)) {
    sendAsyncMessageToApplet(kUiApplet, "1.0", "UpdateActiveCloudCompleted", message);
  }
  return "Success";
}
