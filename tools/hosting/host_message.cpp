#include "tools/hosting/host_message.h"

namespace hosting {

namespace {

std::string TextOrNullMark(const char* text) { return text ? text : "<null>"; }

}  // namespace

HostMessage HostMessage::FromStruct(const MessageStruct& record) {
  HostMessage out;
  out.version = record.version;
  out.targetType = TextOrNullMark(record.targetType);
  out.targetID = TextOrNullMark(record.targetID);
  out.targetVersion = TextOrNullMark(record.targetVersion);
  out.targetInstanceID = TextOrNullMark(record.targetInstanceID);
  out.sourceID = TextOrNullMark(record.sourceID);
  out.sourceVersion = TextOrNullMark(record.sourceVersion);
  out.sourceInstanceID = TextOrNullMark(record.sourceInstanceID);
  out.message = TextOrNullMark(record.message);
  out.xmlData = TextOrNullMark(record.xmlData);
  out.isAsync = TessalyFlagIsSet(&record.isAsync);
  out.enableLog = TessalyFlagIsSet(&record.enableLog);
  out.mainThread = TessalyFlagIsSet(&record.mainThread);
  out.hasRequestID = record.requestID != nullptr;
  out.requestID = record.requestID ? record.requestID : "";
  out.isMsgExternal = TessalyFlagIsSet(&record.isMsgExternal);
  return out;
}

MessageStruct HostMessage::toStruct() const {
  MessageStruct record{};
  record.version = version;
  record.targetType = targetType.c_str();
  record.targetID = targetID.c_str();
  record.targetVersion = targetVersion.c_str();
  record.targetInstanceID = targetInstanceID.c_str();
  record.sourceID = sourceID.c_str();
  record.sourceVersion = sourceVersion.c_str();
  record.sourceInstanceID = sourceInstanceID.c_str();
  record.message = message.c_str();
  record.xmlData = xmlData.c_str();
  record.isAsync = isAsync;
  record.enableLog = enableLog;
  record.mainThread = mainThread;
  record.requestID = hasRequestID ? requestID.c_str() : nullptr;
  record.isMsgExternal = isMsgExternal;
  return record;
}

}  // namespace hosting
