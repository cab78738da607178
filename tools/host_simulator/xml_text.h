// Small libxml2 helpers of the host simulator: strict parsing from memory with
// the line of the first error, node texts and serialisation, XPath string
// values. Nothing here writes to stderr.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_XML_TEXT_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_XML_TEXT_H_

#include <libxml/tree.h>

#include <memory>
#include <string>

namespace hostsim {

struct XmlDocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// Parses `text` strictly (no network, no entity expansion, no DTD loading).
// Null with `error` and `line` (0 when unknown) set for text that is not a
// well-formed document or that declares an internal DTD subset.
XmlDocPtr ParseXml(const std::string& text, std::string& error, int& line);

// The element's name as written (with its prefix, if any).
std::string NodeName(const xmlNode* node);
// The concatenated text of the node and everything under it.
std::string NodeText(const xmlNode* node);
// The value of the attribute `name`, or `fallback` when it is absent.
std::string NodeAttribute(const xmlNode* node, const char* name, const std::string& fallback = "");
bool HasAttribute(const xmlNode* node, const char* name);
// The node's own XML text, not pretty-printed.
std::string SerializeNode(xmlNode* node);
// The first element child of `node`, or null.
xmlNode* FirstElementChild(const xmlNode* node);
// The text a payload element stands for: its first element child serialised
// when it has one, else its text.
std::string PayloadText(xmlNode* node);

// Result of an XPath lookup of a string value.
enum class XPathResult { kFound, kNotFound, kBadQuery };
// out = string value of the first node selected, or the value of a string,
// number or boolean expression.
XPathResult XPathString(xmlDoc* doc, const std::string& query, std::string& out);

// `text` escaped for use as element text or attribute value.
std::string EscapeXml(const std::string& text);

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_XML_TEXT_H_
