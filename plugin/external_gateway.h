// The library's only road to the host: holds the host's send function and
// sends messages through it.
#ifndef TESSALY_PLUGIN_EXTERNAL_GATEWAY_H_
#define TESSALY_PLUGIN_EXTERNAL_GATEWAY_H_

#include <string>

#include "include/tessaly_app_bl.h"
#include "plugin/message_object.h"

class ExternalGatewayBase {
 public:
  ExternalGatewayBase() = default;

  // Copies words 1 to 4 of the host's table. Null: false, nothing changed.
  bool registerHost(const InitializationStructure* table);

  // Sends the message exactly as given and returns a copy of the reply; the
  // host's buffer is freed through the function the host stored with it.
  // No send function, or a null reply: the empty text.
  std::string sendMessage(const MessageObject& message) const;
  std::string sendMessageToHost(const MessageObject& message) const;
  // Set the caller's targetType to "Core" / "ProcessExe", then send.
  std::string sendMessageToCore(MessageObject& message) const;
  std::string sendMessageToProcContainer(MessageObject& message) const;

 private:
  SendMessageFn sendFn = nullptr;
  LogMessageFn logFn = nullptr;
  void* hostWord3 = nullptr;
  void* hostWord4 = nullptr;
};

#endif  // TESSALY_PLUGIN_EXTERNAL_GATEWAY_H_
