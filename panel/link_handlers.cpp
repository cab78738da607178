// Links the UI applet asks the panel to open: an address or a resource key,
// the learn-more pages by error type and the one-up learn-more page. Every
// address leaves through the container's identity jump-URL command.
#include <algorithm>
#include <cctype>
#include <string>

#include "clients/container_client.h"
#include "clients/prefs_manager_wrapper.h"
#include "panel/localization_table.h"
#include "panel/panel_config.h"
#include "panel/panel_log.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/xml_parser.h"

namespace {

// An element the payload lacks, or a payload that is not XML, reads as empty.
std::string valueAt(BriselUtils::XMLParser& payload, const char* query) {
  std::string value;
  payload.stringValueForXQuery(query, value);
  return value;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
           return std::tolower(static_cast<unsigned char>(c)) == lower;
         });
}

// The address may come from the UI applet or from its error types, so only web
// pages are handed to the container: another scheme could start a local
// program, read a file or run script in the container's browser.
bool isOpenableAddress(const std::string& address) {
  return startsWithIgnoringCase(address, "http://") || startsWithIgnoringCase(address, "https://");
}

}  // namespace

ContainerClientInfo TessalyAppBLMessageProcessor::containerClientInfo(
    const std::string& targetID) const {
  ContainerClientInfo info;
  info.sourceID = appletID;
  info.sourceVersion = appletVersion;
  info.sourceInstanceID = appletInstanceID;
  info.targetID = targetID;
  info.targetVersion = "1.0";
  return info;
}

std::string TessalyAppBLMessageProcessor::getURLFromResource(const std::string& resourceKey,
                                                             const char* defaultAddress) {
  std::string address =
      getPrefManager()->getNamespaceProperty("com.pelmora.xelt.tessaly", resourceKey, "");
  if (!address.empty()) return address;
  std::string key = resourceKey;
  if (defaultAddress != nullptr) key += "=" + std::string(defaultAddress);
  return TessalyUtils::getLocalizedData(key);
}

std::string TessalyAppBLMessageProcessor::LaunchQDMJumpURL(const std::string& addressOrKey,
                                                           const char* defaultAddress) {
  std::string address = addressOrKey;
  if (address.find_first_of(":.") == std::string::npos) {
    address = getURLFromResource(address, defaultAddress);
  }
  if (!isOpenableAddress(address)) {
    PanelLog(20, "Not opening a link that is not an http or https address: %s", address.c_str());
    return "";
  }
  ContainerClient client(containerClientInfo("Q7Container_BL"), getExternalGateway());
  return client.launchQDMJumpUrl(address);
}

ProcessMessageOutput TessalyAppBLMessageProcessor::OpenURL(const std::string& payload) {
  BriselUtils::XMLParser parser;
  parser.initWithXMLString(payload);
  LaunchQDMJumpURL(valueAt(parser, "/xmldata/link"), nullptr);
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::ErrorLearnMoreClicked(
    const std::string& payload) {
  BriselUtils::XMLParser parser;
  parser.initWithXMLString(payload);
  const char* defaultAddress = valueAt(parser, "/xmldata/mode") == "learn-more-moodshelf"
                                   ? TessalyConfig::kMoodshelfHelpURL
                                   : TessalyConfig::kCatalogueHelpURL;
  const std::string address =
      getURLFromResource("LearnMoreUrl_" + valueAt(parser, "/xmldata/errorType"), defaultAddress);
  if (!address.empty()) LaunchQDMJumpURL(address, nullptr);
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::LearnMoreClickedOnMaskScreen(
    const std::string& payload) {
  BriselUtils::XMLParser parser;
  parser.initWithXMLString(payload);
  const std::string address = getURLFromResource(
      "LearnMoreUrl_" + valueAt(parser, "/xmldata/errorType"), TessalyConfig::kPanelProductURL);
  if (!address.empty()) LaunchQDMJumpURL(address, nullptr);
  return ProcessMessageOutput();
}

ProcessMessageOutput TessalyAppBLMessageProcessor::OneUpLearnMoreClick(const std::string&) {
  PanelLog(30, "Inside OneUpLearnMoreClick");
  LaunchQDMJumpURL("OneUpLearnMoreUrl", TessalyConfig::kOneUpLearnMoreURL);
  return "Success";
}
