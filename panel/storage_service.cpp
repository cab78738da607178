// The bridge between the UI applet's library view and the shared-library
// storage service, an application of its own that the command centre starts
// and carries messages to.
#include <climits>
#include <string>
#include <utility>

#include "clients/cmd_cntr_client.h"
#include "panel/panel_log.h"
#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/string_encodings.h"
#include "utils/string_utils.h"
#include "utils/text_folding.h"
#include "utils/xml_parser.h"

namespace {

constexpr const char kUiApplet[] = "TessalyPanel_UI";
constexpr const char kStorageService[] = "ziradevarud";
constexpr const char kStorageServiceTarget[] = "LIBS";
constexpr const char kSuitePrefix[] = "ferrox.SuiteMessage.";

// Names the command centre acts on itself instead of forwarding. The request
// type comes from a payload, so without this check a forwarded request could
// make the command centre launch or query any application it is told to.
const char* const kCommandCentreRequests[] = {"launchApp", "isAppRunning", "isAppInstalled",
                                              "getAppPath", "getProcessId"};
constexpr const char kCommandCentreNamespace[] = "xelt.cmdcntr.";

// Case is ignored, and so are the forms that fold into the same letters: how
// the command centre matches its names is not ours to know, and no
// storage-service request differs from them only in case.
bool namesCommandCentreRequest(const std::string& name) {
  const std::string compared = StringUtils::CaselessCompatibleForm(name);
  for (const char* request : kCommandCentreRequests) {
    if (compared == StringUtils::ToLower(request)) return true;
  }
  return compared.compare(0, sizeof(kCommandCentreNamespace) - 1, kCommandCentreNamespace) == 0;
}

// Removing one occurrence can join its neighbours into a new one. The text
// kept so far is checked after every character, so that those go too, in one
// pass: the prefix has no end that is also its start, so the result is the
// same as removing the first occurrence again until none is left.
void removeSuitePrefixes(std::string& requestType) {
  const std::string::size_type length = sizeof(kSuitePrefix) - 1;
  std::string kept;
  kept.reserve(requestType.size());
  for (const char c : requestType) {
    kept.push_back(c);
    if (kept.size() >= length && kept.compare(kept.size() - length, length, kSuitePrefix) == 0) {
      kept.resize(kept.size() - length);
    }
  }
  requestType = std::move(kept);
}

}  // namespace

ProcessMessageOutput TessalyAppBLMessageProcessor::SignInComplete(const std::string&) {
  PanelLog(30, "Inside SignInComplete");
  ConnectToStorageServiceRequest("");
  return "Success";
}

bool TessalyAppBLMessageProcessor::mayUseStorageService() const {
  return !isPanelFrozen && (flags & kMoodshelfFeatureFlag) != 0;
}

ProcessMessageOutput TessalyAppBLMessageProcessor::ConnectToStorageServiceRequest(
    const std::string&) {
  if (!mayUseStorageService()) return "Failure";
  PanelLog(30, "Inside ConnectToStorageServiceRequest");
  bool alreadyRunning = false;
  launchStorageService(alreadyRunning);
  // Asked again: a freeze or a sign-out may have come while the command
  // centre was asked whether the service runs.
  if (!mayUseStorageService()) return "Failure";
  // A freshly launched service announces itself when it is ready; the UI
  // applet is told to connect then, not before.
  if (alreadyRunning) {
    PanelLog(30, "StorageService already running, sending request to ui to connect");
    sendAsyncMessageToApplet(kUiApplet, "1.0", "ConnectToStorageService", "<data/>");
  }
  return "Success";
}

bool TessalyAppBLMessageProcessor::launchStorageService(bool& alreadyRunning) {
  PanelLog(30, "Inside launchStorageService");
  alreadyRunning = cmdCntrClient != nullptr && cmdCntrClient->isAppRunning(kStorageService);
  if (alreadyRunning) {
    PanelLog(30, "StorageService already running");
    return true;
  }
  // Nor is it launched for a panel that a message delivered while the
  // question waited froze or signed out.
  if (!mayUseStorageService()) return true;
  PanelLog(30, "Launching StorageService");
  const bool focus = false;
  const bool async = true;
  if (cmdCntrClient == nullptr || !cmdCntrClient->launchApp(kStorageService, focus, "", async)) {
    PanelLog(30, "StorageService launch failed");
  }
  return true;
}

ProcessMessageOutput TessalyAppBLMessageProcessor::OnStorageServiceInit(const std::string&) {
  PanelLog(30, "Inside OnStorageServiceInit");
  sendAsyncMessageToApplet(kUiApplet, "1.0", "ConnectToStorageService", "<data/>");
  return "Success";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::QueryResponseFromStorageService(
    const std::string& payload) {
  PanelLog(30, "Inside QueryResponseFromStorageService");
  const std::string bytes = StringUtils::NativeToUTF8(payload);
  // The encoder counts in int; a larger payload would be cut short silently.
  if (bytes.size() > static_cast<std::string::size_type>(INT_MAX)) return "Success";
  std::string encoded;
  if (!StringUtils::EncodeDataInBase64(bytes.data(), static_cast<int>(bytes.size()), encoded)) {
    return "Success";
  }
  // Encoded, the service's answer reaches the UI whole, markup included,
  // and cannot add elements of its own to the message.
  std::string message;
  if (TessalyUtils::BuildRequestXml("<xmldata/>", {{"data", StringUtils::UTF8ToNative(encoded)}},
                                    message)) {
    sendAsyncMessageToApplet(kUiApplet, "1.0", "QueryResponseFromStorageService", message);
  }
  return "Success";
}

ProcessMessageOutput TessalyAppBLMessageProcessor::SendMessageToFerrox(const std::string& payload) {
  PanelLog(30, "Inside SendMessageToFerrox");
  BriselUtils::XMLParser parser;
  if (!parser.initWithXMLString(payload)) return "Success";
  std::string requestType;
  std::string requestPayload;
  parser.stringValueForXQuery("//requestType", requestType);
  parser.stringValueForXQuery("//requestPayload", requestPayload);
  removeSuitePrefixes(requestType);
  // A request type is a plain name. The command centre may well trim or fold
  // what it is given, so a name padded or broken by white space or control
  // characters could still reach one of its own commands.
  if (StringUtils::HoldsSpaceOrControl(requestType)) {
    PanelLog(20, "WARN: a request type that is not a plain name is not forwarded");
    return "Failure";
  }
  if (namesCommandCentreRequest(requestType)) {
    PanelLog(20, "WARN: %s is a command centre request and is not forwarded", requestType.c_str());
    return "Failure";
  }
  // An empty request type is refused by the client; nothing reaches the host.
  if (cmdCntrClient != nullptr) {
    cmdCntrClient->sendMessageToCmdCntr(requestType, requestPayload, kStorageServiceTarget, "", "");
  }
  return "Success";
}
