// The client of the host's preferences service, and the holder of the local
// configuration file's namespaces and host redirections. Every request is one
// synchronous message with a <q7prefs/> payload; replies are judged whole.
#ifndef TESSALY_CLIENTS_PREFS_MANAGER_WRAPPER_H_
#define TESSALY_CLIENTS_PREFS_MANAGER_WRAPPER_H_

#include <map>
#include <string>

#include "plugin/external_gateway.h"
#include "utils/xml_builder.h"

namespace BriselUtils {
class XMLParser;
}

// Who sends the requests, to which service, for which preference domain.
struct PrefsManagerClientInfo {
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
  std::string targetID;
  std::string targetVersion;
  std::string appID;
  // Passed on to the service as text only; nothing is enciphered here.
  bool encrypted = false;
};

class PrefsManagerWrapper {
 public:
  // Keeps `gateway` (not owned; it must outlive the client) and copies the
  // info. Both configuration maps start empty; nothing is sent.
  PrefsManagerWrapper(ExternalGatewayBase* gateway, const PrefsManagerClientInfo& info);

  // Sends the request `message` with `payload` as its XML data to the service
  // and sets `reply` to the whole reply text ("" when the host gave none, or
  // when there is no gateway).
  void sendMessageFromClient(const std::string& message, const std::string& payload,
                             std::string& reply);

  // Each request below is sent only whole: a key, value or domain that XML
  // cannot hold makes it false with nothing sent.
  // "Save": true only for the reply "Success", exactly. The argument is unused.
  bool save(bool unused);
  // "GetValue": `value` = the whole reply, whatever it is; true once sent.
  // False, `value` untouched, when the request cannot be built.
  bool getValue(const std::string& key, const std::string& defaultValue, std::string& value,
                bool global);
  // "SetValue": true only for the reply "Success", exactly.
  bool setValue(const std::string& key, const std::string& value, bool persist, bool global);
  // "ClearPrefCache": the reply is ignored; true once sent.
  bool clearPrefCache(bool global);
  // "GetLocalConfigXmlPath": `reply` = the whole reply text; true once sent.
  // False, `reply` untouched, when the request cannot be built.
  bool getXeltConfigXmlPath(std::string& reply);

  // Asks the service where the local configuration file lies and reads its
  // namespaces and host redirections into the maps. True once the file has
  // been parsed, whatever it held; false, maps untouched, when there is no
  // path or the file cannot be read or parsed.
  bool initLocalConfig();
  // The text of `property` in namespace `ns` of the local configuration, or
  // `defaultValue` ("" for a null pointer) when either is absent.
  std::string getNamespaceProperty(const std::string& ns, const std::string& property,
                                   const char* defaultValue);
  // The same property as text: every character of the element's content with
  // references resolved and CDATA sections unwrapped, comments and markup
  // left out ("a&b" where getNamespaceProperty gives "a&amp;b"). For
  // properties used as addresses. `defaultValue` when either is absent.
  std::string getNamespacePropertyText(const std::string& ns, const std::string& property,
                                       const char* defaultValue);
  // `url` rewritten by the host redirection of its whole base (without query),
  // else of its scheme and host, else of its host; unchanged when none holds.
  std::string getRedirectionUrl(const std::string& url);
  // The scheme with its "://" ("http://" when the URL has none); "" for "".
  std::string getProtocolFromURL(const std::string& url);
  // The text after "://" (or all of it) up to the first "/"; "" for "".
  std::string getHostNameWithPortFromURL(const std::string& url);

 private:
  // Builds <q7prefs/> with `children` (name, text) in order and sends it as
  // `message`; false, nothing sent and `reply` untouched, when the document
  // cannot be made or a text cannot be written.
  bool sendRequest(const std::string& message, const BriselUtils::XmlChildren& children,
                   std::string& reply);
  struct Property;
  // The property, or null when the namespace or the property is absent.
  const Property* findProperty(const std::string& ns, const std::string& property) const;
  void readNamespaces(BriselUtils::XMLParser& config);
  void readHostRedirections(BriselUtils::XMLParser& config);

  ExternalGatewayBase* gateway = nullptr;
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
  std::string targetID;
  std::string targetVersion;
  std::string appID;
  bool encrypted = false;
  std::map<std::string, std::string> hostRedirections;
  // A property as the file holds it: the XML text of its first child node
  // that is not a comment, and the text of its whole content.
  struct Property {
    std::string xmlText;
    std::string text;
  };
  std::map<std::string, std::map<std::string, Property>> namespaces;
};

#endif  // TESSALY_CLIENTS_PREFS_MANAGER_WRAPPER_H_
