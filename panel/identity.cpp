// The signed-in user's GUID and access token, read afresh from the container's
// profile document on every call.
#include <string>

#include "panel/panel_log.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/string_utils.h"
#include "utils/xml_parser.h"

namespace {

std::string requestUserProfile(TessalyAppBLMessageProcessor& processor) {
  return processor.sendSyncMessageToApplet("Q7Container_BL", "1.0", "GetUserProfileXml", "");
}

}  // namespace

std::string TessalyAppBLMessageProcessor::getUserGuid() {
  const std::string profile = requestUserProfile(*this);
  std::string guid;
  if (!profile.empty()) {
    BriselUtils::XMLParser parser;
    if (parser.initWithXMLString(profile) &&
        !parser.stringValueForXQuery("//profileData/UserGuid", guid)) {
      PanelLog(50, "userGuid is empty");
    }
  }
  // The UI needs some identity even when the container has none to give; a
  // made-up one is not kept, so it never outlives the container's silence.
  if (guid.empty()) StringUtils::GUIDString(guid);
  return guid;
}

std::string TessalyAppBLMessageProcessor::getAuthTokenInternal(bool withBearerPrefix) {
  std::string token;
  const std::string profile = requestUserProfile(*this);
  if (!profile.empty()) {
    BriselUtils::XMLParser parser;
    if (!parser.initWithXMLString(profile)) return "Failure";
    parser.stringValueForXQuery("//profileData/AccessToken", token);
  }
  return withBearerPrefix ? "bearer " + token : token;
}
