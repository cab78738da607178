// The panel's XML: its requests and UI messages are built by the library's
// one document builder (utils/xml_builder.h): texts are escaped; in a peer's
// text, what XML cannot hold is replaced by U+FFFD and the replacement
// logged; a document that cannot be written whole is not written at all.
// Payloads are read by query.
#ifndef TESSALY_PANEL_PANEL_XML_H_
#define TESSALY_PANEL_PANEL_XML_H_

#include <string>

#include "utils/xml_builder.h"
#include "utils/xml_parser.h"

namespace TessalyUtils {

using BriselUtils::BuildRequestXml;
using BriselUtils::TextSource;
using BriselUtils::XmlChild;
using BriselUtils::XmlChildren;

// The string value of what `query` selects in `payload`; an element the
// payload lacks, or a payload that is not XML, reads as empty.
inline std::string valueAt(BriselUtils::XMLParser& payload, const char* query) {
  std::string value;
  payload.stringValueForXQuery(query, value);
  return value;
}

}  // namespace TessalyUtils

#endif  // TESSALY_PANEL_PANEL_XML_H_
