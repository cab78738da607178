/*
 * Defines the log globals with C linkage, which keeps their exported names unmangled.
 */
#include "plugin/plugin_log.h"

extern "C" {
const char* kModuleName = "TessalyAppBL";
LogMessageFn kLogMessageFnPtr = nullptr;
}
