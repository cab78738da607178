// The exported entry points of the shared object the host loads.
#include "include/tessaly_app_bl.h"
#include "plugin/message_object.h"
#include "plugin/plugin_log.h"
#include "plugin/process_message_manager.h"
#include "plugin/process_message_output.h"

extern "C" {

namespace {
const char kInvalidArguments[] = "InvalidArguments";
const char kNoAnswer[] = "";
}  // namespace

// No exception may unwind into the host: whatever a dependency throws ends
// here as the function's failure result.
int initialize(const char* startupArguments, const InitializationStructure* table) {
  if (startupArguments == nullptr || table == nullptr) return 0;
  try {
    kLogMessageFnPtr = table->logMessage;
    PluginLog(30, "", "Initialize called: %s", startupArguments);
    return GetMessageManager()->initialize(startupArguments, table);
  } catch (...) {
    return 0;
  }
}

const char* processMessage(const MessageStruct* record, FreeOutputFn* freeSlot) {
  // Without a slot a built answer could never be freed by the host.
  if (!MessageObject::IsValidMessageStruct(record) || freeSlot == nullptr) {
    return kInvalidArguments;
  }
  *freeSlot = nullptr;
  try {
    const MessageObject message(*record);
    ProcessMessageOutput output;
    ProcessMessageManager* manager =
        ProcessMessageManager::getInstance(message.targetInstanceID, false);
    if (manager == nullptr) manager = GetMessageManager();
    manager->processMessage(message.message, message.xmlData, output, message);
    return output.GetOutput(freeSlot);
  } catch (...) {
    *freeSlot = nullptr;
    return kNoAnswer;
  }
}

int finalize(const char* text) {
  if (text == nullptr) return 0;
  try {
    PluginLog(30, "", "Finalize called: %s", text);
    return GetMessageManager()->finalize(text);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
