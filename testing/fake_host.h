// Test support: plays the host container. Hands the library a real
// InitializationStructure whose send and log functions are its own, records
// every message the library sends and every log line, answers by rules keyed
// on target and message name, and counts the frees of its reply buffers.
// Connected to the library's processMessage, it also delivers messages, also
// from inside a send, as hosts do while a synchronous send waits. Its records
// may be written from several threads at once.
#ifndef TESSALY_TESTING_FAKE_HOST_H_
#define TESSALY_TESTING_FAKE_HOST_H_

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "include/tessaly_app_bl.h"
#include "testing/recording_logger.h"
#include "tools/hosting/host_message.h"

namespace testhost {

// The host's message record, as the simulator keeps it too.
using hosting::HostMessage;

// A message from the panel's UI applet to the panel with every field set:
// version 2, a request identifier, enableLog on, the other flags off.
HostMessage UiToPanelMessage(const std::string& name, const std::string& xmlData,
                             const std::string& sourceInstance = "ui-1",
                             const std::string& targetInstance = "panel-inst");

// How a rule hands its reply to the library.
enum class ReplyMode {
  kOwned,     // a heap copy, with the host's free function in the slot
  kConstant,  // a text that must not be freed; the slot stays null
};

class FakeHost {
 public:
  // Computes a reply for a message; nullopt answers with a null pointer.
  using Responder = std::function<std::optional<std::string>(const HostMessage&)>;
  // The library's processMessage entry point.
  using ProcessMessageFn = const char* (*)(const MessageStruct*, FreeOutputFn*);

  // Becomes the current host; only one may exist at a time.
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // The table to pass to initialize; its send and log functions are this host's.
  InitializationStructure* table() { return &mTable; }
  // The host's log function, for handing to the utility library directly.
  static LogMessageFn logFunction() { return &FakeHost::hostLog; }

  // Rules: the latest rule for (targetID, message) wins; an empty message name
  // matches every message to that target. Without a rule the reply is null.
  void answer(const std::string& targetID, const std::string& message, const std::string& reply,
              ReplyMode mode = ReplyMode::kOwned);
  void answerWith(const std::string& targetID, const std::string& message, Responder responder,
                  ReplyMode mode = ReplyMode::kOwned);
  void answerNull(const std::string& targetID, const std::string& message);

  // The entry point through which deliver() reaches the library.
  void connect(ProcessMessageFn processMessage) { mProcessMessage = processMessage; }
  // Delivers a message to the connected library and returns its answer
  // ("<null answer>" for a null pointer), freed through its slot when it came
  // with one. Safe to call from several threads and from inside a send.
  std::string deliver(const HostMessage& message) const;
  // The next time the library sends `message` to `targetID` (any message
  // when empty), the host delivers `next` from inside that send, before it
  // replies; once. Several wait in the order given. The nested answers are
  // kept in nestedAnswers().
  void deliverDuring(const std::string& targetID, const std::string& message, HostMessage next);
  std::vector<std::string> nestedAnswers() const;

  // Everything the library sent, in order. Read these once no other thread
  // delivers any more.
  const std::vector<HostMessage>& messages() const { return mMessages; }
  std::vector<HostMessage> messagesTo(const std::string& targetID) const;
  std::vector<std::string> messageNamesTo(const std::string& targetID) const;
  void clearMessages() {
    std::lock_guard<std::mutex> hold(mLock);
    mMessages.clear();
  }

  // Every line that reached the host's log function, in order.
  const std::vector<LogLine>& logLines() const { return mLogLines; }
  std::vector<std::string> logMessages() const;
  void clearLogLines() {
    std::lock_guard<std::mutex> hold(mLock);
    mLogLines.clear();
  }

  // Owned replies handed out, freed through the free function, and frees of
  // pointers that were not outstanding (unknown or freed twice).
  int repliesHanded() const { return mRepliesHanded; }
  int repliesFreed() const { return mRepliesFreed; }
  int badFrees() const { return mBadFrees; }
  int outstandingReplies() const { return static_cast<int>(mOutstanding.size()); }

  // The host's free function as the library receives it in the reply slot.
  static bool freeReply(const void* text);

 private:
  struct Rule {
    Responder responder;
    ReplyMode mode = ReplyMode::kOwned;
    bool isNull = false;
  };
  struct NestedDelivery {
    std::string targetID;
    std::string message;
    HostMessage next;
  };

  static const char* hostSend(const MessageStruct* message, FreeOutputFn* freeSlot);
  static void hostLog(int level, const char* module, const char* component, const char* field1,
                      const char* field2, const char* format, ...);
  const char* send(const MessageStruct* message, FreeOutputFn* freeSlot);
  std::optional<Rule> findRule(const std::string& targetID, const std::string& message) const;
  std::optional<HostMessage> takeNestedDelivery(const HostMessage& sent);

  static FakeHost* sCurrent;

  InitializationStructure mTable{};
  ProcessMessageFn mProcessMessage = nullptr;
  // Guards every member below; never held while the library runs.
  mutable std::mutex mLock;
  std::deque<NestedDelivery> mNested;
  std::vector<std::string> mNestedAnswers;
  std::map<std::pair<std::string, std::string>, Rule> mRules;
  std::vector<HostMessage> mMessages;
  std::vector<LogLine> mLogLines;
  std::set<const void*> mOutstanding;
  std::deque<std::string> mConstantReplies;  // stable addresses for kConstant replies
  int mRepliesHanded = 0;
  int mRepliesFreed = 0;
  int mBadFrees = 0;
};

}  // namespace testhost

#endif  // TESSALY_TESTING_FAKE_HOST_H_
