#include "testing/envelope.h"

#include <utility>

namespace testhost {

namespace {

std::string Shown(const std::string& text) { return "\"" + text + "\""; }
std::string Shown(bool flag) { return flag ? "true" : "false"; }

template <typename T>
void Compare(const char* name, const T& sent, const std::optional<T>& expected,
             std::string& mismatches) {
  if (!expected.has_value() || sent == *expected) return;
  if (!mismatches.empty()) mismatches += "; ";
  mismatches += std::string(name) + ": " + Shown(sent) + ", expected " + Shown(*expected);
}

}  // namespace

Envelope& Envelope::to(Text type, Text id, Text version, Text instance) {
  targetType = std::move(type);
  targetID = std::move(id);
  targetVersion = std::move(version);
  targetInstanceID = std::move(instance);
  return *this;
}

Envelope& Envelope::from(Text id, Text version, Text instance) {
  sourceID = std::move(id);
  sourceVersion = std::move(version);
  sourceInstanceID = std::move(instance);
  return *this;
}

Envelope& Envelope::named(Text name) {
  message = std::move(name);
  return *this;
}

Envelope& Envelope::async(bool value) {
  isAsync = value;
  return *this;
}

Envelope& Envelope::logged(bool value) {
  enableLog = value;
  return *this;
}

Envelope& Envelope::onMainThread(bool value) {
  mainThread = value;
  return *this;
}

Envelope& Envelope::external(bool value) {
  isMsgExternal = value;
  return *this;
}

std::string EnvelopeMismatches(const HostMessage& sent, const Envelope& expected) {
  std::string mismatches;
  Compare("targetType", sent.targetType, expected.targetType, mismatches);
  Compare("targetID", sent.targetID, expected.targetID, mismatches);
  Compare("targetVersion", sent.targetVersion, expected.targetVersion, mismatches);
  Compare("targetInstanceID", sent.targetInstanceID, expected.targetInstanceID, mismatches);
  Compare("sourceID", sent.sourceID, expected.sourceID, mismatches);
  Compare("sourceVersion", sent.sourceVersion, expected.sourceVersion, mismatches);
  Compare("sourceInstanceID", sent.sourceInstanceID, expected.sourceInstanceID, mismatches);
  Compare("message", sent.message, expected.message, mismatches);
  Compare("isAsync", sent.isAsync, expected.isAsync, mismatches);
  Compare("enableLog", sent.enableLog, expected.enableLog, mismatches);
  Compare("mainThread", sent.mainThread, expected.mainThread, mismatches);
  Compare("isMsgExternal", sent.isMsgExternal, expected.isMsgExternal, mismatches);
  return mismatches;
}

}  // namespace testhost
