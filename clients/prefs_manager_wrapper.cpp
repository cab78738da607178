/*
 * Builds and sends the requests of the preferences client. An operation lists its child elements
 * in order, sendRequest turns them into a payload, and sendMessageFromClient adds the identity
 * copied at construction and passes the message to the gateway. Results mean different things: the
 * two writes compare the reply with the success word, while the other operations report just that
 * the request was built and handed on, even if no host answered.
 */
#include "clients/prefs_manager_wrapper.h"

#include "plugin/message_object.h"
#include "utils/xml_builder.h"

namespace {

// Compared as a whole and with case, so "success" or "Success " counts as failure.
constexpr const char* kSuccess = "Success";

const char* boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

PrefsManagerWrapper::PrefsManagerWrapper(ExternalGatewayBase* gateway,
                                         const PrefsManagerClientInfo& info)
    : gateway(gateway),
      sourceID(info.sourceID),
      sourceVersion(info.sourceVersion),
      sourceInstanceID(info.sourceInstanceID),
      targetID(info.targetID),
      targetVersion(info.targetVersion),
      appID(info.appID),
      encrypted(info.encrypted) {}

void PrefsManagerWrapper::sendMessageFromClient(const std::string& message,
                                                const std::string& payload, std::string& reply) {
  MessageObject request;
  request.targetType = "Applet";
  request.targetID = targetID;
  request.targetVersion = targetVersion;
  request.sourceID = sourceID;
  request.sourceVersion = sourceVersion;
  request.sourceInstanceID = sourceInstanceID;
  request.message = message;
  request.xmlData = payload;
  // The reply is taken from the call's return value, so the request has to be synchronous.
  request.isAsync = false;
  // A client built without a gateway behaves as one whose host never answers.
  reply = gateway != nullptr ? gateway->sendMessageToHost(request) : std::string();
}

bool PrefsManagerWrapper::sendRequest(const std::string& message,
                                      const BriselUtils::XmlChildren& children,
                                      std::string& reply) {
  // A request without one of its fields would ask the service something else.
  std::string payload;
  // Leaving before the send keeps `reply` as it was; getValue relies on this to leave the caller's
  // `value` alone on failure.
  if (!BriselUtils::BuildRequestXml("<q7prefs/>", children, payload)) return false;
  sendMessageFromClient(message, payload, reply);
  return true;
}

bool PrefsManagerWrapper::save(bool /*unused*/) {
  std::string reply;
  // The reply is compared only after a send; a request that cannot be built gives false at once.
  return sendRequest("Save", {{"appID", appID}}, reply) && reply == kSuccess;
}

bool PrefsManagerWrapper::getValue(const std::string& key, const std::string& defaultValue,
                                   std::string& value, bool global) {
  BriselUtils::XmlChildren children = {{"appID", appID},
                                       {"key", key},
                                       {"default", defaultValue},
                                       {"encrypted", boolText(encrypted)}};
  // A local request has no "global" element at all, rather than one saying "false".
  if (global) children.push_back({"global", "true"});
  // The caller's `value` serves as the reply buffer, so an error text from the service ends up
  // there and the result is still true.
  return sendRequest("GetValue", children, value);
}

bool PrefsManagerWrapper::setValue(const std::string& key, const std::string& value, bool persist,
                                   bool global) {
  // For example, key "k", value "v", persist true on an unencrypted client gives appID, k, v,
  // "false", "true" in this order.
  BriselUtils::XmlChildren children = {{"appID", appID},
                                       {"key", key},
                                       {"value", value},
                                       {"encrypted", boolText(encrypted)},
                                       {"persist", boolText(persist)}};
  if (global) children.push_back({"global", "true"});
  std::string reply;
  return sendRequest("SetValue", children, reply) && reply == kSuccess;
}

bool PrefsManagerWrapper::clearPrefCache(bool global) {
  BriselUtils::XmlChildren children = {{"appID", appID}, {"encrypted", boolText(encrypted)}};
  if (global) children.push_back({"global", "true"});
  std::string reply;
  // The reply is dropped, so even "Failure" yields true.
  return sendRequest("ClearPrefCache", children, reply);
}

bool PrefsManagerWrapper::getXeltConfigXmlPath(std::string& reply) {
  return sendRequest("GetLocalConfigXmlPath", {{"appID", appID}}, reply);
}
