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

// The fields of a "WillStartDownload" request, each empty when not present.
struct DownloadRequestFields {
  std::string action;
  std::string assetId;
  std::string category;
  std::string oneUpView;
  std::string copyOnly;
  std::string downloadOnly;
};

// Reads the request's fields, logging each one that is missing; false when the
// payload is not XML or has no asset identifier. The parsed tree is gone when
// this returns, before the download road asks its questions.
bool readDownloadRequest(const std::string& payload, DownloadRequestFields& fields) {
  BriselUtils::XMLParser parser;
  if (!parser.initWithXMLString(payload)) return false;
  fields.action = readField(parser, "//action");
  if (fields.action.empty()) PanelLog(10, "WillStartDownload: action not available");
  fields.assetId = readField(parser, "//assetId");
  if (fields.assetId.empty()) {
    PanelLog(10, "WillStartDownload: assetId not available");
    return false;
  }
  if (readField(parser, "//sort").empty()) {
    PanelLog(10, "WillStartDownload: sort not available");
  }
  fields.category = readField(parser, "//category");
  if (fields.category.empty()) PanelLog(10, "WillStartDownload: category not available");
  fields.oneUpView = readField(parser, "//oneUpView");
  if (fields.oneUpView.empty()) PanelLog(10, "WillStartDownload: oneUpView not available");
  fields.copyOnly = readField(parser, "//isCopyOnly");
  if (fields.copyOnly.empty()) {
    PanelLog(10, "WillStartDownload: isCopyOnly flag not available");
  }
  fields.downloadOnly = readField(parser, "//isDownloadOnly");
  return true;
}

}  // namespace

ProcessMessageOutput TessalyAppBLMessageProcessor::WillStartDownload(const std::string& payload) {
  DownloadRequestFields fields;
  if (!readDownloadRequest(payload, fields)) return ProcessMessageOutput("<error/>");

  const bool isDownload = fields.downloadOnly == "false";
  if (isDownload) {
    const std::string category = fields.category.empty() ? kAllCategories : fields.category;
    Analytics::VXREvent event;
    event.eventCode = "XELT_ASSETS_TESSALY_OBJECT_CLICK";
    event.addEventAttribute("XELT_ASSETS_TESSALY_OBJECT_CLICK_PVALUE", fields.action.c_str());
    event.addEventAttribute("XELT_ASSETS_TESSALY_OBJECT_PROPERTIES",
                            (category + "," + fields.assetId).c_str());
    event.addEventAttribute("XELT_ASSETS_TESSALY_OBJECT_1UPVIEW_CLICK_PVALUE",
                            fields.oneUpView == "true" ? "true" : "false");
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
  if (featureOn && (fields.downloadOnly == "true" || fields.copyOnly == "false")) {
    // The one-up flag is written only on its change, once between sign-outs.
    const uint32_t oneUpBit = isOVEPEnabled ? kMoodshelfOneUpShownForOVEP : kMoodshelfOneUpShown;
    if ((flags & oneUpBit) == 0) {
      flags |= oneUpBit;
      setPreference(kAppID, isOVEPEnabled ? "moodshelfOneUpShownForOVEP" : "moodshelfOneUpShown",
                    "true", false, true);
    }
    SendStartMoodshelfDownloadToUI(payload, fields.assetId);
  }
  // The identifier read above spares the road a second parse of the payload.
  if (isDownload) VerifyFileSyncStatusAndStartDownload(payload, fields.assetId);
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
