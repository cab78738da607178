// A message as a host keeps it: every field of MessageStruct, owning its
// texts, convertible to and from the C record. Shared by the test host and
// the host simulator.
#ifndef TESSALY_TOOLS_HOSTING_HOST_MESSAGE_H_
#define TESSALY_TOOLS_HOSTING_HOST_MESSAGE_H_

#include <string>

#include "include/tessaly_app_bl.h"

namespace hosting {

// A message with every field of MessageStruct, owning its texts.
struct HostMessage {
  int version = 2;
  std::string targetType;
  std::string targetID;
  std::string targetVersion;
  std::string targetInstanceID;
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
  std::string message;
  std::string xmlData;
  bool isAsync = false;
  bool enableLog = true;
  bool mainThread = false;
  bool hasRequestID = true;  // false when the record's requestID was null
  std::string requestID;
  bool isMsgExternal = false;

  // Copies a record; a null text is recorded as "<null>".
  static HostMessage FromStruct(const MessageStruct& record);
  // A record that points into this object's texts; valid while it lives
  // unchanged. requestID is null when hasRequestID is false.
  MessageStruct toStruct() const;
};

}  // namespace hosting

#endif  // TESSALY_TOOLS_HOSTING_HOST_MESSAGE_H_
