/* A stand-in for the plug-in that breaks the reply-buffer contract on
 * request, so the simulator's accounting can be tested: for the message
 * "Leak" it keeps the host's reply, for "FreeTwice" it frees it twice, for
 * "NullAnswer" it answers with a null pointer; anything else it sends one
 * request, frees the reply once and answers "ok". */
#include <string.h>

#include "include/tessaly_app_bl.h"

TESSALY_API const char* kModuleName = "FakePlugin";
TESSALY_API LogMessageFn kLogMessageFnPtr = 0;
static SendMessageFn hostSend = 0;

TESSALY_API int initialize(const char* startupArguments, const InitializationStructure* table) {
  if (startupArguments == 0 || table == 0) return 0;
  hostSend = table->sendMessage;
  kLogMessageFnPtr = table->logMessage;
  if (kLogMessageFnPtr != 0) {
    kLogMessageFnPtr(30, kModuleName, "FAKE", "", "", "token is %s, count %d",
                     "bearer fake-secret-123", 7);
  }
  return 0;
}

TESSALY_API const char* processMessage(const MessageStruct* message, FreeOutputFn* freeSlot) {
  if (message == 0 || freeSlot == 0 || message->message == 0) return "InvalidArguments";
  *freeSlot = 0;
  if (strcmp(message->message, "NullAnswer") == 0) return 0;
  MessageStruct request;
  memset(&request, 0, sizeof request);
  request.version = 2;
  request.targetType = "Applet";
  request.targetID = "TessalyPanel_UI";
  request.targetVersion = "1.0";
  request.targetInstanceID = "";
  request.sourceID = "FakePlugin";
  request.sourceVersion = "1.0";
  request.sourceInstanceID = "";
  request.message = message->message;
  request.xmlData = "<data/>";
  request.enableLog = true;
  FreeOutputFn freeReply = 0;
  const char* reply = hostSend != 0 ? hostSend(&request, &freeReply) : 0;
  if (reply != 0 && freeReply != 0 && strcmp(message->message, "Leak") != 0) {
    freeReply(reply);
    if (strcmp(message->message, "FreeTwice") == 0) freeReply(reply);
  }
  return "ok";
}

TESSALY_API int finalize(const char* text) { return text != 0 ? 1 : 0; }
