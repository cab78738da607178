#include "testing/fake_host.h"

#include <cstdarg>
#include <cstring>

namespace testhost {

HostMessage UiToPanelMessage(const std::string& name, const std::string& xmlData,
                             const std::string& sourceInstance, const std::string& targetInstance) {
  HostMessage m;
  m.targetType = "Applet";
  m.targetID = "TessalyPanel_BL";
  m.targetVersion = "1.0";
  m.targetInstanceID = targetInstance;
  m.sourceID = "TessalyPanel_UI";
  m.sourceVersion = "1.0";
  m.sourceInstanceID = sourceInstance;
  m.message = name;
  m.xmlData = xmlData;
  m.enableLog = true;
  m.hasRequestID = true;
  m.requestID = "req-1";
  return m;
}

FakeHost* FakeHost::sCurrent = nullptr;

FakeHost::FakeHost() {
  sCurrent = this;
  mTable.sendMessage = &FakeHost::hostSend;
  mTable.logMessage = &FakeHost::hostLog;
}

FakeHost::~FakeHost() {
  for (const void* reply : mOutstanding) delete[] static_cast<const char*>(reply);
  if (sCurrent == this) sCurrent = nullptr;
}

void FakeHost::answer(const std::string& targetID, const std::string& message,
                      const std::string& reply, ReplyMode mode) {
  answerWith(
      targetID, message, [reply](const HostMessage&) { return std::optional<std::string>(reply); },
      mode);
}

void FakeHost::answerWith(const std::string& targetID, const std::string& message,
                          Responder responder, ReplyMode mode) {
  std::lock_guard<std::mutex> hold(mLock);
  mRules[{targetID, message}] = Rule{std::move(responder), mode, false};
}

void FakeHost::answerNull(const std::string& targetID, const std::string& message) {
  std::lock_guard<std::mutex> hold(mLock);
  mRules[{targetID, message}] = Rule{nullptr, ReplyMode::kOwned, true};
}

std::string FakeHost::deliver(const HostMessage& message) const {
  if (mProcessMessage == nullptr) return "<no library>";
  const MessageStruct record = message.toStruct();
  FreeOutputFn slot = nullptr;
  const char* answer = mProcessMessage(&record, &slot);
  std::string text = answer != nullptr ? answer : "<null answer>";
  if (answer != nullptr && slot != nullptr) slot(answer);
  return text;
}

void FakeHost::deliverDuring(const std::string& targetID, const std::string& message,
                             HostMessage next) {
  std::lock_guard<std::mutex> hold(mLock);
  mNested.push_back({targetID, message, std::move(next)});
}

std::vector<std::string> FakeHost::nestedAnswers() const {
  std::lock_guard<std::mutex> hold(mLock);
  return mNestedAnswers;
}

std::optional<HostMessage> FakeHost::takeNestedDelivery(const HostMessage& sent) {
  std::lock_guard<std::mutex> hold(mLock);
  if (mNested.empty()) return std::nullopt;
  const NestedDelivery& waiting = mNested.front();
  if (waiting.targetID != sent.targetID ||
      (!waiting.message.empty() && waiting.message != sent.message)) {
    return std::nullopt;
  }
  HostMessage next = waiting.next;
  mNested.pop_front();
  return next;
}

std::vector<HostMessage> FakeHost::messagesTo(const std::string& targetID) const {
  std::vector<HostMessage> out;
  for (const HostMessage& m : mMessages) {
    if (m.targetID == targetID) out.push_back(m);
  }
  return out;
}

std::vector<std::string> FakeHost::messageNamesTo(const std::string& targetID) const {
  std::vector<std::string> out;
  for (const HostMessage& m : messagesTo(targetID)) out.push_back(m.message);
  return out;
}

std::vector<std::string> FakeHost::logMessages() const { return MessagesOf(mLogLines); }

// A copy: a responder may add rules while it runs.
std::optional<FakeHost::Rule> FakeHost::findRule(const std::string& targetID,
                                                 const std::string& message) const {
  std::lock_guard<std::mutex> hold(mLock);
  auto exact = mRules.find({targetID, message});
  if (exact != mRules.end()) return exact->second;
  auto anyMessage = mRules.find({targetID, ""});
  if (anyMessage != mRules.end()) return anyMessage->second;
  return std::nullopt;
}

const char* FakeHost::hostSend(const MessageStruct* message, FreeOutputFn* freeSlot) {
  if (sCurrent == nullptr) return nullptr;
  return sCurrent->send(message, freeSlot);
}

const char* FakeHost::send(const MessageStruct* message, FreeOutputFn* freeSlot) {
  if (message == nullptr) {
    HostMessage nullRecord;
    nullRecord.version = -1;
    std::lock_guard<std::mutex> hold(mLock);
    mMessages.push_back(nullRecord);
    return nullptr;
  }
  const HostMessage recorded = HostMessage::FromStruct(*message);
  {
    std::lock_guard<std::mutex> hold(mLock);
    mMessages.push_back(recorded);
  }
  if (std::optional<HostMessage> next = takeNestedDelivery(recorded)) {
    const std::string answer = deliver(*next);
    std::lock_guard<std::mutex> hold(mLock);
    mNestedAnswers.push_back(answer);
  }
  const std::optional<Rule> rule = findRule(recorded.targetID, recorded.message);
  if (!rule || rule->isNull) return nullptr;
  std::optional<std::string> reply = rule->responder(recorded);
  if (!reply) return nullptr;
  std::lock_guard<std::mutex> hold(mLock);
  if (rule->mode == ReplyMode::kConstant) {
    mConstantReplies.push_back(*reply);
    return mConstantReplies.back().c_str();
  }
  char* owned = new char[reply->size() + 1];
  std::memcpy(owned, reply->c_str(), reply->size() + 1);
  mOutstanding.insert(owned);
  ++mRepliesHanded;
  if (freeSlot != nullptr) *freeSlot = &FakeHost::freeReply;
  return owned;
}

bool FakeHost::freeReply(const void* text) {
  if (sCurrent == nullptr) return false;
  std::lock_guard<std::mutex> hold(sCurrent->mLock);
  auto found = sCurrent->mOutstanding.find(text);
  if (found == sCurrent->mOutstanding.end()) {
    ++sCurrent->mBadFrees;
    return false;
  }
  sCurrent->mOutstanding.erase(found);
  delete[] static_cast<const char*>(text);
  ++sCurrent->mRepliesFreed;
  return true;
}

void FakeHost::hostLog(int level, const char* module, const char* component, const char* field1,
                       const char* field2, const char* format, ...) {
  if (sCurrent == nullptr) return;
  va_list args;
  va_start(args, format);
  LogLine line = HostLogLine(level, module, component, field1, field2, format, args);
  va_end(args);
  std::lock_guard<std::mutex> hold(sCurrent->mLock);
  sCurrent->mLogLines.push_back(std::move(line));
}

}  // namespace testhost
