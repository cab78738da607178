// The start-up document the UI applet receives with "INIT": the texts it
// carries by a fixed id.
#ifndef TESSALY_PANEL_INIT_PAYLOAD_H_
#define TESSALY_PANEL_INIT_PAYLOAD_H_

#include <string>

#include "panel/localization_table.h"

namespace TessalyUtils {

// A text the UI reads by a fixed id. The ids are the UI's names, which do
// not always match the members' names.
struct InitFixedText {
  const char* id;
  std::string TessalyAppBLMessageProcessor::*member;
  bool onlyBeforeFirstDownload;  // the welcome screen's texts
};

// The fixed texts of the payload, in payload order.
RowTable<InitFixedText> initFixedTexts();

}  // namespace TessalyUtils

#endif  // TESSALY_PANEL_INIT_PAYLOAD_H_
