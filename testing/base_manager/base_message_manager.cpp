// The process-wide manager while the library has no panel processor: the
// base manager itself, whose empty handler maps make every message unhandled.
#include "plugin/process_message_manager.h"

ProcessMessageManager* GetMessageManager() {
  static ProcessMessageManager manager;
  return &manager;
}
