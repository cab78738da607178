// The client of the host's command centre: forwards messages to other
// applications and components, and queries and launches applications. Every
// request is one message with the target type "CmdCtr" sent through the
// gateway; replies are judged whole.
#ifndef TESSALY_CLIENTS_CMD_CNTR_CLIENT_H_
#define TESSALY_CLIENTS_CMD_CNTR_CLIENT_H_

#include <string>

#include "plugin/external_gateway.h"

// The identity the client sends its requests with.
struct CmdCntrClientInfo {
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
};

class CmdCntrClient {
 public:
  // Keeps `gateway` (not owned; it must outlive the client) and copies the
  // identity; sends nothing. A null gateway makes every request fail.
  CmdCntrClient(ExternalGatewayBase* gateway, const CmdCntrClientInfo& info);

  // Sends `message` asynchronously to the given target and ignores the reply:
  // true once handed to the host. False, nothing sent, for an empty name or
  // without a gateway.
  bool sendMessageToCmdCntr(const std::string& message, const std::string& payload,
                            const std::string& targetID, const std::string& targetVersion,
                            const std::string& targetInstanceID);
  // sendMessageToCmdCntr to the fixed targets "TWEL", "LIBS", "OVXP" and
  // "Broadcast", with an empty target version and instance identifier.
  bool sendMessageToTidewell(const std::string& message, const std::string& payload);
  bool sendMessageToOVLibrary(const std::string& message, const std::string& payload);
  bool sendMessageToOVXProcess(const std::string& message, const std::string& payload);
  bool sendBroadcastMessage(const std::string& message, const std::string& payload);

  // The whole reply to "getAppPath"; "" for an empty specifier (nothing sent)
  // or when the host gave no reply.
  std::string getAppPath(const std::string& specifier);
  // True only for the reply "1", exactly; false, nothing sent, for an empty
  // specifier.
  bool isAppInstalled(const std::string& specifier);
  bool isAppRunning(const std::string& specifier);
  // The reply's leading decimal number; 0 for an empty specifier (nothing
  // sent), an empty reply or one that starts with no digits.
  int getProcessId(const std::string& specifier);
  // Asks the command centre to start the application. Asynchronous: true once
  // handed to the host, whatever the reply; synchronous: true only for the
  // reply "1". False, nothing sent, for an empty specifier, or one or a
  // command line that XML cannot hold.
  bool launchApp(const std::string& specifier, const bool& focus, const std::string& cmdLine,
                 const bool& async);

 private:
  // Sends one request with this client's identity; "" without a gateway.
  std::string send(const std::string& message, const std::string& payload, bool isAsync,
                   const std::string& targetID = "", const std::string& targetVersion = "",
                   const std::string& targetInstanceID = "");

  ExternalGatewayBase* gateway;
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
};

#endif  // TESSALY_CLIENTS_CMD_CNTR_CLIENT_H_
