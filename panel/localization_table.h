// The panel's localized texts: the table of localization keys the panel
// carries, and the lookup every panel text goes through.
#ifndef TESSALY_PANEL_LOCALIZATION_TABLE_H_
#define TESSALY_PANEL_LOCALIZATION_TABLE_H_

#include <string>

namespace TessalyUtils {

// A copy of the text the process-wide processor's localization manager gives
// for `key` ("$$$/XELT/TessalyPanel/Resource=Default text"): the host's
// translation, else the default text, else the key itself. Never fails; the
// first lookup of a resource costs one request to the host, later ones none.
std::string getLocalizedData(const std::string& key);

}  // namespace TessalyUtils

#endif  // TESSALY_PANEL_LOCALIZATION_TABLE_H_
