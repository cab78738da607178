// The signed-in user's feature state, as the host's user-context message
// gives it, and the messages that keep the UI applet in step with it.
#include <map>
#include <string>

#include "panel/panel_log.h"
#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/xml_builder.h"
#include "utils/xml_parser.h"

namespace {

constexpr const char kUiApplet[] = "TessalyPanel_UI";

constexpr const char kBaseURLFeature[] = "com.pelmora.brisel.qir.v1.communityassets.baseURL";
constexpr const char kPanelEnabledFeature[] = "com.pelmora.brisel.qir.v1.tessalyPanelEnabled";
constexpr const char kMoodshelfFeature[] = "com.pelmora.brisel.qir.v1.tessaly.moodshelf";
constexpr const char kOVEPFeature[] = "com.pelmora.brisel.qir.v1.ovePrivate";

const char* boolText(bool value) { return value ? "true" : "false"; }

std::string valueOf(const std::map<std::string, std::string>& map, const char* key) {
  const auto found = map.find(key);
  return found != map.end() ? found->second : std::string();
}

}  // namespace

ProcessMessageOutput TessalyAppBLMessageProcessor::UserContextData(const std::string& payload) {
  BriselUtils::XMLParser context;
  if (!context.initWithXMLString(payload)) return "Failure";
  moodshelfFeatureFlagReceived = false;

  int count = 0;
  void* entries = context.getNodeListForXQuery("//feature-response/feature-entry", &count);
  if (entries == nullptr || count <= 0) return "Success";

  for (int i = 0; i < count; ++i) {
    void* entry = context.getNodeAtIndexFromNodeList(entries, i);
    const std::map<std::string, std::string> attributes = context.getAttrsMapOfNode(entry);
    const std::string id = valueOf(attributes, "id");
    if (id.empty()) continue;
    const std::string state = valueOf(attributes, "state");
    const std::map<std::string, std::string> children = context.getMapFromNode(entry);
    if (id == kBaseURLFeature) {
      if (!children.empty()) baseURL = valueOf(children, "data");
    } else if (id == kPanelEnabledFeature) {
      isTessalyPanelEnabled = state != "false";
    } else if (id == kMoodshelfFeature) {
      if (state == "true") {
        flags |= kMoodshelfFeatureFlag;
      } else {
        flags &= ~kMoodshelfFeatureFlag;
      }
      PanelLog(30, "Moodshelf Feature Flag Value %s", state.c_str());
      const std::string assetTypes = valueOf(children, "data");
      if (!assetTypes.empty()) assetTypesXml = assetTypes;
      moodshelfFeatureFlagReceived = true;
    } else if (id == kOVEPFeature) {
      isOVEPEnabled = state == "ENABLED";
    }
  }

  // Without a view the next Init payload carries the new state.
  if (viewInstances.empty()) return "Success";

  TessalyUtils::XmlChildren ovep = {{"isOVEPEnabled", boolText(isOVEPEnabled)}};
  if (isOVEPEnabled) {
    ovep.push_back({"isMoodshelfOneUpShown", boolText((flags & kMoodshelfOneUpShownForOVEP) != 0)});
  }
  std::string message;
  if (TessalyUtils::BuildRequestXml("<data/>", ovep, message)) {
    sendSyncMessageToApplet(kUiApplet, "1.0", "HandleOVEPFeatureFlagChange", message);
  }
  // Asked again: the last view may have quit while that send waited.
  if (!viewInstances.empty()) handleTessalyPanelFeatureState();
  return "Success";
}

void TessalyAppBLMessageProcessor::handleTessalyPanelFeatureState() {
  PanelLog(30, "Inside handleTessalyPanelFeatureState");
  // A private cloud keeps the panel usable even where the feature is off.
  const auto enabled = [this] {
    return isPrivateCloudAvailable == "true" || isTessalyPanelEnabled;
  };
  sendSyncMessageToApplet(kUiApplet, "1.0", enabled() ? "EnableTessaly" : "DisableTessaly",
                          "<data/>");
  // Asked again: a user context delivered while that send waited may have
  // disabled the panel, and a disabled panel gets no shared-library state;
  // nor does a UI whose last view quit meanwhile.
  if (enabled() && moodshelfFeatureFlagReceived && !viewInstances.empty()) {
    HandleMoodshelfFeatureFlagChange();
  }
}

void TessalyAppBLMessageProcessor::HandleMoodshelfFeatureFlagChange() {
  BriselUtils::XmlBuilder message("<xmldata></xmldata>");
  message.add("moodshelfFeatureFlag", boolText((flags & kMoodshelfFeatureFlag) != 0));
  // A list that does not parse costs the UI only the list; the flag still goes.
  BriselUtils::XMLParser assetTypes;
  void* assetTypesRoot = nullptr;
  if (assetTypes.initWithXMLString(assetTypesXml) && assetTypes.getRootNode(assetTypesRoot) &&
      assetTypesRoot != nullptr) {
    message.attach(assetTypesRoot);
  }
  std::string text;
  if (message.text(text)) {
    sendSyncMessageToApplet(kUiApplet, "1.0", "HandleMoodshelfFeatureFlagChange", text);
  }
}
