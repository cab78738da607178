// The UI applet's start-up ("Init") and its view messages.
#include <string>

#include "panel/kept_state.h"
#include "panel/panel_log.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/xml_parser.h"

namespace {

constexpr const char kUiApplet[] = "TessalyPanel_UI";
constexpr const char kPersistedFlagsAppID[] = "com.pelmora.qir.tessaly";

bool isXml(const std::string& text) {
  BriselUtils::XMLParser parser;
  return parser.initWithXMLString(text);
}

}  // namespace

void TessalyAppBLMessageProcessor::loadUIApplet() {
  MessageObject request;
  request.targetID = kUiApplet;
  request.targetVersion = "1.0";
  // The core loads applets for a fixed requester, not for whatever identity
  // the start-up arguments gave this instance.
  request.sourceID = "TessalyPanel_BL";
  request.sourceVersion = "1.0";
  request.sourceInstanceID = appletInstanceID;
  request.message = "LoadApplet";
  request.xmlData = "<applet appletID=\"TessalyPanel_UI\" appletVersion=\"1.0\"></applet>";
  request.isAsync = false;
  gateway.sendMessageToCore(request);
}

ProcessMessageOutput TessalyAppBLMessageProcessor::Init(const MessageObject& message) {
  PanelLog(30, "Init message received");
  loadUIApplet();
  PanelLog(30, "UI Applet loaded");
  initLocalization();

  struct PersistedFlag {
    const char* key;
    uint32_t bit;
  };
  const PersistedFlag persisted[] = {
      {"anyAssetDownloadedYet", kAnyAssetDownloadedYet},
      {"moodshelfOneUpShown", kMoodshelfOneUpShown},
      {"moodshelfOneUpShownForOVEP", kMoodshelfOneUpShownForOVEP},
  };
  for (const PersistedFlag& flag : persisted) {
    // A download accepted while the read waits has set the bit and written
    // the preference itself; the answer, asked before that, would clear it.
    TessalyUtils::ApplyAnswerUnlessChanged(
        [&] { return (flags & flag.bit) != 0; },
        [&] { return getPreference(kPersistedFlagsAppID, flag.key, "false", false) == "true"; },
        [&](bool set) {
          if (set) {
            flags |= flag.bit;
          } else {
            flags &= ~flag.bit;
          }
        });
  }

  if (!isXml(message.xmlData)) return "<error/>";
  const std::string payload = initializeUI();
  // A start-up document that lacks one of its own elements is not sent.
  if (payload.empty()) return "<error/>";
  PanelLog(30, "Sending Init message to UI");
  // The view counts from the moment its start-up payload goes out: an
  // "OnUIQuit" delivered while that send waits must find it.
  viewInstances.insert(message.sourceInstanceID);
  sendSyncMessageToApplet(kUiApplet, "1.0", "INIT", payload);
  return "Success";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::ShowView(const std::string& payload) {
  return isXml(payload) ? "Success" : "<error/>";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::OnUIQuit(const MessageObject& message) {
  viewInstances.erase(message.xmlData);
  return "0";
}
