// Handlers that belong to the signed-in user: sign-out and the access-token
// answer to the UI applet.
#include <string>

#include "panel/panel_log.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/xml_builder.h"

ProcessMessageOutput TessalyAppBLMessageProcessor::SigningOut(const MessageObject& message) {
  PanelLog(30, "Inside SigningOut");
  // Kept download requests survive on purpose: a dialog shown before the
  // sign-out may still be answered afterwards. The stored preferences stay
  // too; the next Init reads them back into the flags.
  flags = 0;
  isPanelFrozen = false;
  isPrivateCloudAvailable = "false";
  isOVEPEnabled = false;
  viewInstances.erase(message.sourceInstanceID);
  return "Success";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::GetAuthToken(const std::string&) {
  const std::string token = getAuthTokenInternal(true);
  BriselUtils::XmlBuilder document("<xmldata></xmldata>");
  document.setAttribute(document.add("header", token), "param", "Authorization");
  std::string payload;
  if (!document.text(payload)) return "<error/>";
  return sendSyncMessageToApplet("TessalyPanel_UI", "1.0", "AuthToken", payload);
}
