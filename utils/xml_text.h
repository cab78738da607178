// The one check of what XML can hold, used by every text and name that
// reaches the XML library, and the one repair of a peer's text before it goes
// into a document.
#ifndef TESSALY_UTILS_XML_TEXT_H_
#define TESSALY_UTILS_XML_TEXT_H_

#include <string>

namespace BriselUtils {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, no
// code point past U+10FFFF) made only of characters an XML 1.0 document can
// hold: no NUL, no control character other than tab, line feed and carriage
// return, no U+FFFE or U+FFFF. The empty text is XML text.
bool IsXmlText(const std::string& text);

// True when `name` can name an element or attribute of a namespace-well-formed
// document that the XML parser reads: an XML name without a colon (an
// NCName, with the name characters of XML 1.0 fifth edition, as the parser
// takes them) of at most kMaxXmlNameBytes (xml_parser.h), and not "xmlns".
bool IsXmlName(const std::string& name);

// `text` with every byte sequence that is not well-formed UTF-8, and every
// character that IsXmlText refuses, replaced by U+FFFD (one per maximal
// ill-formed subsequence). Equal to `text` exactly when IsXmlText(text).
std::string ToXmlText(const std::string& text);

}  // namespace BriselUtils

#endif  // TESSALY_UTILS_XML_TEXT_H_
