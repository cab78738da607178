#include "clients/cmd_cntr_client.h"

#include "plugin/message_object.h"
#include "utils/string_utils.h"
#include "utils/xml_builder.h"

namespace {

const char kTargetType[] = "CmdCtr";
const char kYes[] = "1";

}  // namespace

CmdCntrClient::CmdCntrClient(ExternalGatewayBase* gateway, const CmdCntrClientInfo& info)
    : gateway(gateway),
      sourceID(info.sourceID),
      sourceVersion(info.sourceVersion),
      sourceInstanceID(info.sourceInstanceID) {}

std::string CmdCntrClient::send(const std::string& message, const std::string& payload,
                                bool isAsync, const std::string& targetID,
                                const std::string& targetVersion,
                                const std::string& targetInstanceID) {
  if (gateway == nullptr) return "";
  MessageObject request;
  request.targetType = kTargetType;
  request.targetID = targetID;
  request.targetVersion = targetVersion;
  request.targetInstanceID = targetInstanceID;
  request.sourceID = sourceID;
  request.sourceVersion = sourceVersion;
  request.sourceInstanceID = sourceInstanceID;
  request.message = message;
  request.xmlData = payload;
  request.isAsync = isAsync;
  return gateway->sendMessage(request);
}

bool CmdCntrClient::sendMessageToCmdCntr(const std::string& message, const std::string& payload,
                                         const std::string& targetID,
                                         const std::string& targetVersion,
                                         const std::string& targetInstanceID) {
  if (message.empty() || gateway == nullptr) return false;
  send(message, payload, true, targetID, targetVersion, targetInstanceID);
  return true;
}

bool CmdCntrClient::sendMessageToTidewell(const std::string& message, const std::string& payload) {
  return sendMessageToCmdCntr(message, payload, "TWEL", "", "");
}

bool CmdCntrClient::sendMessageToOVLibrary(const std::string& message, const std::string& payload) {
  return sendMessageToCmdCntr(message, payload, "LIBS", "", "");
}

bool CmdCntrClient::sendMessageToOVXProcess(const std::string& message,
                                            const std::string& payload) {
  return sendMessageToCmdCntr(message, payload, "OVXP", "", "");
}

bool CmdCntrClient::sendBroadcastMessage(const std::string& message, const std::string& payload) {
  return sendMessageToCmdCntr(message, payload, "Broadcast", "", "");
}

std::string CmdCntrClient::getAppPath(const std::string& specifier) {
  if (specifier.empty()) return "";
  return send("getAppPath", specifier, false);
}

bool CmdCntrClient::isAppInstalled(const std::string& specifier) {
  if (specifier.empty()) return false;
  return send("isAppInstalled", specifier, false) == kYes;
}

bool CmdCntrClient::isAppRunning(const std::string& specifier) {
  if (specifier.empty()) return false;
  return send("isAppRunning", specifier, false) == kYes;
}

int CmdCntrClient::getProcessId(const std::string& specifier) {
  if (specifier.empty()) return 0;
  return StringUtils::NativeStringToInt(send("getProcessId", specifier, false));
}

bool CmdCntrClient::launchApp(const std::string& specifier, const bool& focus,
                              const std::string& cmdLine, const bool& async) {
  if (specifier.empty() || gateway == nullptr) return false;
  // Without its specifier or command line the request would start something else.
  std::string payload;
  if (!BriselUtils::BuildRequestXml(
          "<xmlData/>",
          {{"specifier", specifier}, {"focus", focus ? "1" : "0"}, {"cmdLine", cmdLine}},
          payload)) {
    return false;
  }
  const std::string reply = send("launchApp", payload, async);
  return async || reply == kYes;
}
