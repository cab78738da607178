// Links the UI applet asks the panel to open: an address or a resource key,
// the learn-more pages by error type and the one-up learn-more page. Every
// address leaves through the container's identity jump-URL command.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "clients/container_client.h"
#include "clients/prefs_manager_wrapper.h"
#include "panel/panel_config.h"
#include "panel/panel_log.h"
#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/string_utils.h"
#include "utils/xml_parser.h"

using TessalyUtils::valueAt;

namespace {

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

// The panel's own link resources. Their dictionary answers are kept; every
// other resource key comes from the UI applet (links, error types) and is
// asked for each time.
const char* const kPanelLinkResources[] = {"UpgradeNowURL", "ViewArchivedFilesUrl",
                                           "ContactCustomerSupportURL", "OneUpLearnMoreUrl"};

bool isPanelLinkResource(const std::string& resourceKey) {
  return std::find(std::begin(kPanelLinkResources), std::end(kPanelLinkResources), resourceKey) !=
         std::end(kPanelLinkResources);
}

// Addresses come from XML texts, where a layout puts line breaks and
// indentation around a value on its own line.
std::string trimXmlSpace(const std::string& text) { return StringUtils::Trim(text, " \t\r\n"); }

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

std::string TessalyAppBLMessageProcessor::configuredAddress(const char* ns,
                                                            const std::string& property) {
  // The property's text, not its XML text: an address with "&" is written
  // "&amp;" or in CDATA, and only the text is the address.
  return trimXmlSpace(getPrefManager()->getNamespacePropertyText(ns, property, ""));
}

std::string TessalyAppBLMessageProcessor::getURLFromResource(const std::string& resourceKey,
                                                             const char* defaultAddress) {
  std::string address = configuredAddress("com.pelmora.xelt.tessaly", resourceKey);
  if (!address.empty()) return address;
  // Looked up without the default, which is each caller's own: the learn-more
  // pages ask for one resource with two different defaults.
  if (localizationManager.LookupString(resourceKey, address, isPanelLinkResource(resourceKey))) {
    return address;
  }
  return defaultAddress != nullptr ? std::string(defaultAddress) : resourceKey;
}

std::string TessalyAppBLMessageProcessor::LaunchQDMJumpURL(const std::string& addressOrKey,
                                                           const char* defaultAddress) {
  std::string address = trimXmlSpace(addressOrKey);
  if (address.find_first_of(":.") == std::string::npos) {
    address = trimXmlSpace(getURLFromResource(address, defaultAddress));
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
