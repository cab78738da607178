// The process-wide manager for tests of the plug-in layer alone: the base
// manager itself, with whatever handlers a test registers.
#include "plugin/process_message_manager.h"

ProcessMessageManager* GetMessageManager() {
  static ProcessMessageManager manager;
  return &manager;
}
