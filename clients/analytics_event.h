// Usage-report records: an analytics event and a description of the reporting
// application, each written as a small XML document for the host's analytics
// extension. The records send nothing themselves.
#ifndef TESSALY_CLIENTS_ANALYTICS_EVENT_H_
#define TESSALY_CLIENTS_ANALYTICS_EVENT_H_

#include <string>
#include <utility>
#include <vector>

namespace Analytics {

// One analytics event. The panel fills the texts directly; every text and the
// parameter list start empty.
struct VXREvent {
  // Appends (name, value) to `params`; empty texts are valid. False, nothing
  // added, when either pointer is null.
  bool addEventAttribute(const char* name, const char* value);

  // out = the <event/> document: eventCode always, the other texts only when
  // not empty, then eventParamData with one eventParam per parameter (value as
  // text, name as attribute), in order. False, out untouched, on failure.
  bool toXMLString(std::string& out) const;

  // Parameters in the order added; repeated names stay.
  std::vector<std::pair<std::string, std::string>> params;
  std::string eventCode;
  std::string eventSubCode;
  std::string userGuid;
  std::string eventReqActionCode;
  std::string userTID;
  std::string blob;
};

// The application that reports the events.
struct ClientAppDescriptor {
  // out = the <ClientAppDescriptor/> document with all three texts, empty ones
  // too. False, out untouched, on failure.
  bool toXMLString(std::string& out) const;

  std::string clientAppName;
  std::string clientAppVersion;
  std::string vxrPrefix;
};

}  // namespace Analytics

#endif  // TESSALY_CLIENTS_ANALYTICS_EVENT_H_
