// The exported log globals of the plug-in and the way the framework and the
// panel log through the host's function.
#ifndef TESSALY_PLUGIN_PLUGIN_LOG_H_
#define TESSALY_PLUGIN_PLUGIN_LOG_H_

#include "include/tessaly_app_bl.h"

// Logs one line through the host's log function while one is set: the level,
// kModuleName, the component, two empty texts, then the fixed format and its
// arguments. Outside texts travel only as arguments.
template <typename... Args>
void PluginLog(int level, const char* component, const char* format, Args... args) {
  if (LogMessageFn fn = kLogMessageFnPtr)
    fn(level, kModuleName, component, "", "", format, args...);
}

#endif  // TESSALY_PLUGIN_PLUGIN_LOG_H_
