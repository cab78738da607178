// The panel's log lines: through the host's log function under the panel's
// component.
#ifndef TESSALY_PANEL_PANEL_LOG_H_
#define TESSALY_PANEL_PANEL_LOG_H_

#include "plugin/plugin_log.h"

inline constexpr const char kPanelComponent[] = "TESSALY_PANEL";

// A fixed format and its arguments; outside texts only as arguments.
template <typename... Args>
void PanelLog(int level, const char* format, Args... args) {
  PluginLog(level, kPanelComponent, format, args...);
}

#endif  // TESSALY_PANEL_PANEL_LOG_H_
