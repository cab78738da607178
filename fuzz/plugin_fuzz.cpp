// The plug-in boundary as a host drives it: each input is a stream of steps
// (deliver a message, queue the host's next replies, re-initialize, finalize)
// run against the library initialized once per process. The host checks the
// promises of the boundary: every answer is non-null and comes with its slot
// written, every reply the host hands out is freed exactly once through the
// host's function, and every message the library sends is a valid record.
//
// Steps (fields, see fuzz_input.h):
//   M<name>, then a field with the payload: deliver the message <name>
//   N<byte>, then the payload: deliver the handler name chosen by the byte
//   R<text>  the next send is answered with <text>, freed through the slot
//   C<text>  the next send is answered with the constant <text>, slot null
//   Z        the next send is answered with null
//   E<name>, then the payload: during the next send the host first delivers
//            this message, as hosts do while a synchronous send waits
//   X<bytes> the flags of the following deliveries: isAsync, enableLog,
//            mainThread, isMsgExternal, then the record version
//   I<text>  initialize again with <text> as start-up arguments
//   F<text>  finalize with <text>
// A send without a queued reply is answered with null.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "include/tessaly_app_bl.h"
#include "plugin/process_message_manager.h"

namespace {

using fuzzing::argument;
using fuzzing::byteOf;
using fuzzing::fail;
using fuzzing::FuzzInput;
using fuzzing::opcode;

const char kStartupArguments[] =
    "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
    "<appletVersion>1.0</appletVersion><appletInstanceID>fuzz-panel</appletInstanceID>"
    "<appletDIR>/nonexistent/TessalyPanel</appletDIR><isHighDPI>false</isHighDPI>"
    "</CommandLineArguments>";

struct Event {
  enum Kind { kOwned, kConstant, kNull, kDeliver } kind;
  std::string text;
  std::string payload;  // of a delivery
};

struct Flags {
  unsigned char isAsync = 0;
  unsigned char enableLog = 1;
  unsigned char mainThread = 0;
  unsigned char isMsgExternal = 0;
  int version = 2;
};

std::deque<Event> gEvents;
// Replies handed out with the free function and not yet freed.
std::set<const void*> gOutstanding;
// Constant replies of the current input; they outlive every send.
std::deque<std::string> gConstants;
std::vector<std::string> gHandlerNames;
Flags gFlags;
int gDepth = 0;

void deliver(const std::string& name, const std::string& payload);

bool hostFree(const void* text) {
  auto found = gOutstanding.find(text);
  if (found == gOutstanding.end()) fail("a reply was freed twice or was never handed out");
  gOutstanding.erase(found);
  std::free(const_cast<void*>(text));
  return true;
}

void checkText(const char* text, const char* what) {
  if (text == nullptr) fail(what);
  // Reading the whole text lets the sanitizer see a text that is not terminated.
  volatile size_t length = std::strlen(text);
  (void)length;
}

const char* hostSend(const MessageStruct* message, FreeOutputFn* freeSlot) {
  if (message == nullptr || freeSlot == nullptr) fail("send without a record or a slot");
  if (*freeSlot != nullptr) fail("send with a slot that was not cleared");
  checkText(message->targetType, "sent record without targetType");
  checkText(message->targetID, "sent record without targetID");
  checkText(message->targetVersion, "sent record without targetVersion");
  checkText(message->targetInstanceID, "sent record without targetInstanceID");
  checkText(message->sourceID, "sent record without sourceID");
  checkText(message->sourceVersion, "sent record without sourceVersion");
  checkText(message->sourceInstanceID, "sent record without sourceInstanceID");
  checkText(message->message, "sent record without message");
  checkText(message->xmlData, "sent record without xmlData");
  if (message->requestID != nullptr) checkText(message->requestID, "requestID");

  while (!gEvents.empty() && gEvents.front().kind == Event::kDeliver) {
    Event event = gEvents.front();
    gEvents.pop_front();
    deliver(event.text, event.payload);
  }
  if (gEvents.empty()) return nullptr;
  Event event = gEvents.front();
  gEvents.pop_front();
  switch (event.kind) {
    case Event::kOwned: {
      char* reply = static_cast<char*>(std::malloc(event.text.size() + 1));
      if (reply == nullptr) fail("host out of memory");
      std::memcpy(reply, event.text.c_str(), event.text.size() + 1);
      gOutstanding.insert(reply);
      *freeSlot = &hostFree;
      return reply;
    }
    case Event::kConstant:
      gConstants.push_back(event.text);
      return gConstants.back().c_str();
    default:
      return nullptr;
  }
}

void hostLog(int level, const char* module, const char* component, const char* field1,
             const char* field2, const char* format, ...) {
  (void)level;
  checkText(module, "log line without module");
  checkText(component, "log line without component");
  checkText(field1, "log line without its first field");
  checkText(field2, "log line without its second field");
  checkText(format, "log line without format");
  // Formatting the line checks that its arguments match the format.
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
}

InitializationStructure* hostTable() {
  static InitializationStructure table = {nullptr, &hostSend, &hostLog, nullptr, nullptr};
  return &table;
}

// The raw flag byte as the host's record holds it: a host whose boolean is a
// byte may store any value there.
void setFlag(bool& field, unsigned char byte) { std::memcpy(&field, &byte, 1); }

void deliver(const std::string& name, const std::string& payload) {
  // Deliveries from inside sends nest; a stream cannot make them unbounded,
  // but a deep chain says nothing new.
  if (gDepth >= 8) return;
  ++gDepth;
  MessageStruct record;
  std::memset(&record, 0, sizeof record);
  record.version = gFlags.version;
  record.targetType = "Applet";
  record.targetID = "TessalyPanel_BL";
  record.targetVersion = "1.0";
  record.targetInstanceID = "fuzz-panel";
  record.sourceID = "TessalyPanel_UI";
  record.sourceVersion = "1.0";
  record.sourceInstanceID = "fuzz-ui";
  record.message = name.c_str();
  record.xmlData = payload.c_str();
  record.requestID = "fuzz-request";
  setFlag(record.isAsync, gFlags.isAsync);
  setFlag(record.enableLog, gFlags.enableLog);
  setFlag(record.mainThread, gFlags.mainThread);
  setFlag(record.isMsgExternal, gFlags.isMsgExternal);

  // A sentinel shows whether the library wrote the slot.
  FreeOutputFn slot = reinterpret_cast<FreeOutputFn>(&hostFree);
  const char* answer = processMessage(&record, &slot);
  if (answer == nullptr) fail("processMessage answered null");
  if (slot == reinterpret_cast<FreeOutputFn>(&hostFree)) fail("processMessage left the slot");
  checkText(answer, "answer");
  if (slot != nullptr) slot(answer);
  --gDepth;
}

Flags flagsFrom(const std::string& bytes) {
  static const int kVersions[] = {2, 1, 0, -1, 3, INT_MAX};
  Flags flags;
  flags.isAsync = static_cast<unsigned char>(byteOf(bytes, 0));
  flags.enableLog = static_cast<unsigned char>(byteOf(bytes, 1));
  flags.mainThread = static_cast<unsigned char>(byteOf(bytes, 2));
  flags.isMsgExternal = static_cast<unsigned char>(byteOf(bytes, 3));
  flags.version = kVersions[byteOf(bytes, 4) % (sizeof kVersions / sizeof kVersions[0])];
  return flags;
}

void startOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  initialize(kStartupArguments, hostTable());
  for (const auto& entry : ProcessMessageManager::mFunctionMapper) {
    gHandlerNames.push_back(entry.first);
  }
  for (const auto& entry : ProcessMessageManager::mFunctionMessageObjectMapper) {
    gHandlerNames.push_back(entry.first);
  }
  if (gHandlerNames.empty()) fail("the panel registered no handlers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startOnce();
  FuzzInput input(data, size);
  gFlags = Flags();
  while (!input.done()) {
    const std::string step = input.field();
    const std::string text = argument(step);
    switch (opcode(step)) {
      case 'M': {
        const std::string payload = input.field();
        deliver(text, payload);
        break;
      }
      case 'N': {
        const std::string payload = input.field();
        deliver(gHandlerNames[byteOf(text) % gHandlerNames.size()], payload);
        break;
      }
      case 'E':
        gEvents.push_back({Event::kDeliver, text, input.field()});
        break;
      case 'R':
        gEvents.push_back({Event::kOwned, text, ""});
        break;
      case 'C':
        gEvents.push_back({Event::kConstant, text, ""});
        break;
      case 'Z':
        gEvents.push_back({Event::kNull, "", ""});
        break;
      case 'X':
        gFlags = flagsFrom(text);
        break;
      case 'I':
        initialize(text.c_str(), hostTable());
        break;
      case 'F':
        finalize(text.c_str());
        break;
      default:
        break;
    }
  }
  gEvents.clear();
  if (!gOutstanding.empty()) fail("a reply handed to the library was never freed");
  gConstants.clear();
  return 0;
}
