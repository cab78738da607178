// The panel's requests and UI messages are built by the library's one
// document builder (utils/xml_builder.h): texts are escaped; in a peer's
// text, what XML cannot hold is replaced by U+FFFD and the replacement
// logged; a document that cannot be written whole is not written at all.
#ifndef TESSALY_PANEL_PANEL_XML_H_
#define TESSALY_PANEL_PANEL_XML_H_

#include "utils/xml_builder.h"

namespace TessalyUtils {

using BriselUtils::BuildRequestXml;
using BriselUtils::TextSource;
using BriselUtils::XmlChild;
using BriselUtils::XmlChildren;

}  // namespace TessalyUtils

#endif  // TESSALY_PANEL_PANEL_XML_H_
