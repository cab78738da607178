/*
 * Stores the host's functions and passes every send through one routine that copies the reply
 * before giving its buffer back.
 */
#include "plugin/external_gateway.h"

bool ExternalGatewayBase::registerHost(const InitializationStructure* table) {
  if (table == nullptr) return false;
  sendFn = table->sendMessage;
  logFn = table->logMessage;
  hostWord3 = table->word3;
  hostWord4 = table->word4;
  return true;
}

std::string ExternalGatewayBase::sendMessage(const MessageObject& message) const {
  if (sendFn == nullptr) return "";
  FreeOutputFn freeReply = nullptr;
  const char* reply = sendFn(message.convertToMessageStruct(), &freeReply);
  if (reply == nullptr) return "";
  std::string copy;
  // The copy may throw when memory runs out. The host's buffer is freed first, then the exception
  // goes on to the caller; without this the buffer would leak.
  try {
    copy = reply;
  } catch (...) {
    if (freeReply != nullptr) freeReply(reply);
    throw;
  }
  if (freeReply != nullptr) freeReply(reply);
  return copy;
}

std::string ExternalGatewayBase::sendMessageToHost(const MessageObject& message) const {
  return sendMessage(message);
}

std::string ExternalGatewayBase::sendMessageToCore(MessageObject& message) const {
  message.targetType = "Core";
  return sendMessage(message);
}

std::string ExternalGatewayBase::sendMessageToProcContainer(MessageObject& message) const {
  message.targetType = "ProcessExe";
  return sendMessage(message);
}
