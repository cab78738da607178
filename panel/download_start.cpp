// The gates a download passes before the UI applet is told to start it: file
// sync, storage quota and the asset identifier.
#include <string>

#include "panel/panel_log.h"
#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/xml_builder.h"
#include "utils/xml_parser.h"

namespace {

constexpr char kUiApplet[] = "TessalyPanel_UI";
constexpr char kFailure[] = "Failure";

// The `//filePrefs/fileSync` text of FilesPanel_BL's answer; empty when the
// answer is missing or not XML, which counts as sync being on.
std::string fileSyncState(const std::string& answer) {
  BriselUtils::XMLParser reply;
  reply.initWithXMLString(answer);
  std::string fileSync;
  reply.stringValueForXQuery("//filePrefs/fileSync", fileSync);
  return fileSync;
}

// The request's `//assetId` text; false when the request is not XML (without
// a log line) or the identifier is missing or empty.
bool requestAssetId(const std::string& request, std::string& assetId) {
  BriselUtils::XMLParser parser;
  if (!parser.initWithXMLString(request)) return false;
  if (!parser.stringValueForXQuery("//assetId", assetId) || assetId.empty()) {
    PanelLog(10, "SendStartDownloadToUI: assetId not available");
    return false;
  }
  return true;
}

}  // namespace

ProcessMessageOutput TessalyAppBLMessageProcessor::VerifyFileSyncStatusAndStartDownload(
    const std::string& request) {
  return VerifyFileSyncStatusAndStartDownload(request, std::string());
}

ProcessMessageOutput TessalyAppBLMessageProcessor::VerifyFileSyncStatusAndStartDownload(
    const std::string& request, const std::string& assetId) {
  const std::string fileSync = fileSyncState(getFileSyncPref());
  if (fileSync != "off" && fileSync != "paused") return SendStartDownloadToUI(request, assetId);

  std::string dialog;
  if (!TessalyUtils::BuildRequestXml("<xmldata/>", {{"sync", fileSync == "off" ? "OFF" : "ON"}},
                                     dialog)) {
    return ProcessMessageOutput(kFailure);
  }
  // Kept before the dialog goes out: its answer may arrive while the send blocks.
  pendingFileSyncRequest = request;
  sendSyncMessageToApplet(kUiApplet, "1.0", "ShowResumeSyncDialog", dialog);
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::SendStartDownloadToUI(
    const std::string& request) {
  return SendStartDownloadToUI(request, std::string());
}

ProcessMessageOutput TessalyAppBLMessageProcessor::SendStartDownloadToUI(
    const std::string& request, const std::string& assetId) {
  PanelLog(30, "Inside SendStartDownloadToUI");
  if (isStorageQuotaExceeded) {
    PanelLog(30, "ShowWarningQuotaLimitExceeded");
    ErrorDownloadStorageLimitReached();
    return ProcessMessageOutput();
  }
  const std::string download = processStartDownloadRequest(request, assetId);
  if (download == kFailure) return ProcessMessageOutput(kFailure);
  // Marked before the preference goes out, so that a download delivered while
  // that send waits does not write it again.
  if ((flags & kAnyAssetDownloadedYet) == 0) {
    flags |= kAnyAssetDownloadedYet;
    setPreference("com.pelmora.qir.tessaly", "anyAssetDownloadedYet", "true", false, true);
  }
  return ProcessMessageOutput(sendSyncMessageToApplet(kUiApplet, "1.0", "StartDownload", download));
}

ProcessMessageOutput TessalyAppBLMessageProcessor::SendStartMoodshelfDownloadToUI(
    const std::string& request) {
  return SendStartMoodshelfDownloadToUI(request, std::string());
}

ProcessMessageOutput TessalyAppBLMessageProcessor::SendStartMoodshelfDownloadToUI(
    const std::string& request, const std::string& assetId) {
  PanelLog(30, "Inside SendStartMoodshelfDownloadToUI");
  const std::string download = processStartDownloadRequest(request, assetId);
  if (download == kFailure) return ProcessMessageOutput(kFailure);
  return ProcessMessageOutput(
      sendSyncMessageToApplet(kUiApplet, "1.0", "StartMoodshelfDownload", download));
}

void TessalyAppBLMessageProcessor::ErrorDownloadStorageLimitReached() {
  sendSyncMessageToApplet(kUiApplet, "1.0", "OutOfStorageDialog", "<data/>");
}

std::string TessalyAppBLMessageProcessor::processStartDownloadRequest(const std::string& request) {
  return processStartDownloadRequest(request, std::string());
}

std::string TessalyAppBLMessageProcessor::processStartDownloadRequest(
    const std::string& request, const std::string& knownAssetId) {
  PanelLog(30, "Inside processStartDownloadRequest");
  // A request read here has its tree freed before the token's answer is
  // parsed and the download request built.
  std::string assetId = knownAssetId;
  if (assetId.empty() && !requestAssetId(request, assetId)) return kFailure;
  const std::string authorization = getAuthTokenInternal(true);

  BriselUtils::XmlBuilder document("<xmldata></xmldata>");
  document.add("assetId", assetId);
  document.setAttribute(document.add("header", authorization), "param", "Authorization");
  std::string xml;
  if (!document.text(xml)) return kFailure;
  return xml;
}
