/*
 * Defines the process-wide log targets, which start null, and the setter that overwrites both on
 * every call.
 */
#include "utils/logging.h"

extern "C" {
BriselLogMessageFn briselUtilsLogMessageFnPtr = nullptr;
void* briselUtilsLogger = nullptr;
}

namespace BriselUtils {

bool SetLogger(void* logFunction, void* logger) {
  briselUtilsLogMessageFnPtr = reinterpret_cast<BriselLogMessageFn>(logFunction);
  briselUtilsLogger = logger;
  return true;
}

}  // namespace BriselUtils
