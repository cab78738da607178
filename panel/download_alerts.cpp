// The answers of the two dialogs that can stop a download: the first-download
// dialog and the resume-sync dialog. Each carries its kept request on.
#include <string>

#include "clients/analytics_event.h"
#include "panel/kept_state.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/xml_parser.h"

namespace {

// The user's answer from `//ContinueDownload`; false for a payload that is not
// XML or an answer that is missing or empty.
bool readDialogAnswer(const std::string& payload, std::string& answer) {
  BriselUtils::XMLParser parser;
  return parser.initWithXMLString(payload) &&
         parser.stringValueForXQuery("//ContinueDownload", answer) && !answer.empty();
}

}  // namespace

void TessalyAppBLMessageProcessor::sendDialogAnswerEvent(const std::string& eventCode,
                                                         const std::string& answer,
                                                         const std::string& request) {
  std::string assetId;
  std::string category;
  getAttributesFromXml(request, assetId, category);
  Analytics::VXREvent event;
  event.eventCode = eventCode;
  event.addEventAttribute((eventCode + "_PVALUE").c_str(), answer.c_str());
  event.addEventAttribute("XELT_ASSETS_TESSALY_OBJECT_PROPERTIES",
                          (category + "," + assetId).c_str());
  sendAnalytics(event);
}

ProcessMessageOutput TessalyAppBLMessageProcessor::AlertResponseDownloadTessalyAsset(
    const std::string& payload) {
  if (pendingFirstDownloadRequest.empty()) return ProcessMessageOutput("Success");
  std::string answer;
  if (!readDialogAnswer(payload, answer)) return ProcessMessageOutput("<error/>");

  // Out of the member before anything is sent: a request kept, or this answer
  // delivered again, while a send below waits must find the member as it is.
  // The file-sync gate may keep the request anew.
  const std::string request = TessalyUtils::TakeKept(pendingFirstDownloadRequest);
  sendDialogAnswerEvent("XELT_ASSETS_TESSALY_DL_NOTIFICATION", answer, request);

  if (answer == "Accept") {
    flags |= kAnyAssetDownloadedYet;
    setPreference("com.pelmora.qir.tessaly", "anyAssetDownloadedYet", "true", false, true);
    VerifyFileSyncStatusAndStartDownload(request);
  }
  return ProcessMessageOutput("Success");
}

ProcessMessageOutput TessalyAppBLMessageProcessor::AlertResponseFileSync(
    const std::string& payload) {
  if (pendingFileSyncRequest.empty()) return ProcessMessageOutput("Success");
  std::string answer;
  if (!readDialogAnswer(payload, answer)) return ProcessMessageOutput("<error/>");

  const std::string request = TessalyUtils::TakeKept(pendingFileSyncRequest);
  sendDialogAnswerEvent("XELT_ASSETS_TESSALY_FILESYNC_NOTIFICATION", answer, request);

  if (answer == "Accept") {
    // The download goes on without waiting for sync to report itself on.
    turnFileSyncOn();
    SendStartDownloadToUI(request);
  }
  return ProcessMessageOutput("Success");
}
