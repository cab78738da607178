// Analytics of browsing: previews, searches, filter changes and the steps of
// adding assets to a shared library, each recorded as one event.
#include <string>
#include <utility>
#include <vector>

#include "clients/analytics_event.h"
#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/xml_parser.h"

using TessalyUtils::valueAt;

namespace {

using EventParams = std::vector<std::pair<const char*, std::string>>;

// Parameters go into the event in list order, which is also the order the receiver sees. An empty
// list is allowed and gives an event with just its code.
void sendEvent(TessalyAppBLMessageProcessor& processor, const char* code,
               const EventParams& params) {
  Analytics::VXREvent event;
  event.eventCode = code;
  for (const auto& [name, value] : params) event.addEventAttribute(name, value.c_str());
  processor.sendAnalytics(event);
}

}  // namespace

// Answers "Success" whatever the payload holds. When the payload gives no category,
// `getAttributesFromXml` supplies "all_categories", so text that is not XML is recorded as
// "all_categories,".
ProcessMessageOutput TessalyAppBLMessageProcessor::WillShowPreview(const MessageObject& message) {
  std::string assetId;
  std::string category;
  getAttributesFromXml(message.xmlData, assetId, category);
  sendEvent(*this, "XELT_ASSETS_TESSALY_OBJECT_CLICK",
            {{"XELT_ASSETS_TESSALY_OBJECT_CLICK_PVALUE", "View"},
             {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", category + "," + assetId},
             {"XELT_ASSETS_TESSALY_OBJECT_1UPVIEW_CLICK_PVALUE", "false"}});
  return "Success";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::Search(const std::string& payload) {
  BriselUtils::XMLParser parser;
  // Checked before anything is sent, so a payload that is not XML leaves neither an event nor a UI
  // request.
  if (!parser.initWithXMLString(payload)) return "<error/>";
  const std::string query = valueAt(parser, "//query");
  // Recorded before the UI is asked, so a search counts even if no reply comes. An empty query is
  // recorded and forwarded too.
  sendEvent(*this, "XELT_ASSETS_TESSALY_SEARCH_CLICK",
            {{"XELT_ASSETS_TESSALY_SEARCH_CLICK_PVALUE", query}});
  std::string request;
  // Builds a fresh document holding the query alone; other elements of the payload do not reach
  // the UI.
  if (!TessalyUtils::BuildRequestXml("<xmldata></xmldata>", {{"query", query}}, request)) {
    return "<error/>";
  }
  return sendSyncMessageToApplet("TessalyPanel_UI", "1.0", "Search", request);
}

ProcessMessageOutput TessalyAppBLMessageProcessor::FilterChanged(const std::string& payload) {
  BriselUtils::XMLParser parser;
  // The result is ignored on purpose of the flow below: unreadable text yields empty values and is
  // still recorded, as "fil_, cat_all_categories".
  parser.initWithXMLString(payload);
  const std::string sort = valueAt(parser, "//sort");
  std::string category = valueAt(parser, "//category");
  if (category.empty()) category = "all_categories";
  sendEvent(*this, "XELT_ASSETS_TESSALY_FILTER_CAT_DROPDOWN",
            {{"XELT_ASSETS_TESSALY_FILTER_CAT_DROPDOWN_PVALUE",
              "fil_" + sort + ", " + "cat_" + category}});
  return ProcessMessageOutput();
}

// The user's action decides which parameters the event has. Names are compared with case, and an
// unknown or missing action still records the event, without parameters.
ProcessMessageOutput TessalyAppBLMessageProcessor::AssetDownloadAnalytics(
    const std::string& payload) {
  BriselUtils::XMLParser parser;
  parser.initWithXMLString(payload);
  const std::string action = valueAt(parser, "//user_action");
  EventParams params;
  if (action == "CreateLibrary") {
    // The element parameter holds the library id alone here, as in "L7"; for a downloaded asset it
    // holds a pair.
    params = {{"XELT_ASSETS_TESSALY_SUBSEQUENTDOWNLOAD_MOODSHELF_NEW_PVALUE", "True"},
              {"XELT_ASSETS_TESSALY_SUBSEQUENTDOWNLOAD_MOODSHELF_PVALUE",
               valueAt(parser, "//libraryName")},
              {"XELT_ASSETS_TESSALY_MOODSHELFELEMENT_PVALUE", valueAt(parser, "//libraryId")}};
  } else if (action == "DownloadAsset") {
    const std::string libraryName = valueAt(parser, "//libraryName");
    const std::string libraryId = valueAt(parser, "//libraryId");
    const std::string elementId = valueAt(parser, "//elementId");
    // Both ids share one value, as in "L7, E1". The separator stays when the element id is
    // missing, giving "L7, ".
    params = {{"XELT_ASSETS_TESSALY_SUBSEQUENTDOWNLOAD_MOODSHELF_PVALUE", libraryName},
              {"XELT_ASSETS_TESSALY_MOODSHELFELEMENT_PVALUE", libraryId + ", " + elementId}};
  } else if (action == "Continue" || action == "Cancel") {
    params = {{"XELT_ASSETS_TESSALY_SUBSEQUENTDOWNLOAD_PVALUE", action}};
  }
  sendEvent(*this, "XELT_ASSETS_TESSALY_DOWNLOAD", params);
  return ProcessMessageOutput();
}
