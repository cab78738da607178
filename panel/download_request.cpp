// The UI applet's download request: what a "WillStartDownload" leads to, and
// the request attributes and view-set queries the panel's handlers share.
#include <string>

#include "clients/analytics_event.h"
#include "panel/panel_log.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/xml_parser.h"

namespace {

constexpr char kAppID[] = "com.pelmora.qir.tessaly";
constexpr char kAllCategories[] = "all_categories";

// The text of the first node the query selects; empty when there is none.
std::string readField(BriselUtils::XMLParser& parser, const char* query) {
  std::string value;
  if (!parser.stringValueForXQuery(query, value)) value.clear();
  return value;
}

}  // namespace

ProcessMessageOutput TessalyAppBLMessageProcessor::WillStartDownload(const std::string& payload) {
  BriselUtils::XMLParser parser;
  if (!parser.initWithXMLString(payload)) return ProcessMessageOutput("<error/>");

  const std::string action = readField(parser, "//action");
  if (action.empty()) PanelLog(10, "WillStartDownload: action not available");
  const std::string assetId = readField(parser, "//assetId");
  if (assetId.empty()) {
    PanelLog(10, "WillStartDownload: assetId not available");
    return ProcessMessageOutput("<error/>");
  }
  if (readField(parser, "//sort").empty()) {
    PanelLog(10, "WillStartDownload: sort not available");
  }
  std::string category = readField(parser, "//category");
  if (category.empty()) PanelLog(10, "WillStartDownload: category not available");
  const std::string oneUpView = readField(parser, "//oneUpView");
  if (oneUpView.empty()) PanelLog(10, "WillStartDownload: oneUpView not available");
  const std::string copyOnly = readField(parser, "//isCopyOnly");
  if (copyOnly.empty()) {
    PanelLog(10, "WillStartDownload: isCopyOnly flag not available");
  }
  const std::string downloadOnly = readField(parser, "//isDownloadOnly");

  const bool isDownload = downloadOnly == "false";
  if (isDownload) {
    if (category.empty()) category = kAllCategories;
    Analytics::VXREvent event;
    event.eventCode = "XELT_ASSETS_TESSALY_OBJECT_CLICK";
    event.addEventAttribute("XELT_ASSETS_TESSALY_OBJECT_CLICK_PVALUE", action.c_str());
    event.addEventAttribute("XELT_ASSETS_TESSALY_OBJECT_PROPERTIES",
                            (category + "," + assetId).c_str());
    event.addEventAttribute("XELT_ASSETS_TESSALY_OBJECT_1UPVIEW_CLICK_PVALUE",
                            oneUpView == "true" ? "true" : "false");
    sendAnalytics(event);

    // The flags as they stand after the send: a user context delivered while
    // it waited counts.
    if ((flags & (kAnyAssetDownloadedYet | kMoodshelfFeatureFlag)) == 0) {
      pendingFirstDownloadRequest = payload;
      sendSyncMessageToApplet("TessalyPanel_UI", "1.0", "ShowNoAssetDownloadedDialog", "<data/>");
      return ProcessMessageOutput();
    }
  }

  const bool featureOn = (flags & kMoodshelfFeatureFlag) != 0;
  if (featureOn && (downloadOnly == "true" || copyOnly == "false")) {
    // The one-up flag is written only on its change, once between sign-outs.
    const uint32_t oneUpBit = isOVEPEnabled ? kMoodshelfOneUpShownForOVEP : kMoodshelfOneUpShown;
    if ((flags & oneUpBit) == 0) {
      flags |= oneUpBit;
      setPreference(kAppID, isOVEPEnabled ? "moodshelfOneUpShownForOVEP" : "moodshelfOneUpShown",
                    "true", false, true);
    }
    SendStartMoodshelfDownloadToUI(payload);
  }
  if (isDownload) VerifyFileSyncStatusAndStartDownload(payload);
  return ProcessMessageOutput("Success");
}

void TessalyAppBLMessageProcessor::getAttributesFromXml(const std::string& payload,
                                                        std::string& assetId,
                                                        std::string& category) {
  // A payload that is not XML is not an error here: the values stay as passed.
  BriselUtils::XMLParser parser;
  parser.initWithXMLString(payload);
  parser.stringValueForXQuery("//assetId", assetId);
  parser.stringValueForXQuery("//category", category);
  if (category.empty()) category = kAllCategories;
}

bool TessalyAppBLMessageProcessor::isViewCreatedForInstance(const std::string& instanceID) {
  return viewInstances.count(instanceID) != 0;
}

void TessalyAppBLMessageProcessor::removeInstanceReferenceFromViewList(
    const std::string& instanceID) {
  viewInstances.erase(instanceID);
}
