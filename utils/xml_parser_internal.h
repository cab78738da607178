// What the parsing, query and building parts of the XML wrapper share: the
// libxml2 error capture, node predicates, serialisation and the log levels.
// Private to the wrapper's own sources.
#ifndef TESSALY_UTILS_XML_PARSER_INTERNAL_H_
#define TESSALY_UTILS_XML_PARSER_INTERNAL_H_

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstddef>
#include <string>

namespace BriselUtils {
namespace XmlInternal {

constexpr const char* kComponent = "XMLParser";
constexpr int kLevelFailure = 20;
constexpr int kLevelError = 40;

inline const xmlChar* toXml(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Diverts every libxml2 report of the current thread for the lifetime of the
// object, keeping the first error as the description, and puts the previous
// handlers back afterwards.
class ErrorCapture {
 public:
  ErrorCapture();
  ~ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  bool hasError() const { return mHasError; }
  const std::string& description() const { return mDescription; }

 private:
  static void record(void* userData, xmlErrorPtr error);

  // The calling thread's handler slots in libxml2's state.
  xmlStructuredErrorFunc* mStructured;
  void** mStructuredContext;
  xmlGenericErrorFunc* mGeneric;
  void** mGenericContext;
  xmlStructuredErrorFunc mPreviousStructured;
  void* mPreviousStructuredContext;
  xmlGenericErrorFunc mPreviousGeneric;
  void* mPreviousGenericContext;
  bool mHasError = false;
  std::string mDescription;
};

// How readDocument reads a text.
struct ReadMode {
  // libxml2's recovering parse: malformed markup is repaired where it can be.
  bool lenient = false;
  // Decoded as its byte-order mark and declaration say (a file's bytes);
  // otherwise the text is read as UTF-8 whatever it declares.
  bool declaredEncoding = false;
  // Text of blanks alone between elements is kept rather than dropped.
  bool keepBlanks = false;
  // The calling thread's parser context is used when it is free.
  bool reuseContext = false;
};

// The tree of the document in the `size` bytes at `data`, read with the
// guards of every parse of the library: nothing fetched from the network,
// no entity expanded, no DTD loaded. Null, with the reason in `error`, for a
// text that is not a document (any error at all, unless lenient), one with
// a NUL character before its end, no root element or an internal DTD
// subset, one past the bounds of xml_parser.h, and one the parser gave up
// part way through, which the lenient parse would otherwise keep cut short.
// A document that declares another encoding than UTF-8 is decoded into UTF-8
// first, as libxml2 decodes it, and keeps its declared encoding. The caller
// frees the tree.
xmlDocPtr readDocument(const char* data, size_t size, const ReadMode& mode, std::string& error);

// The name with its prefix ("p:e"); empty for a nameless node.
std::string qualifiedName(xmlNodePtr node);
bool hasName(xmlNodePtr node);
bool isText(xmlNodePtr node);
// The XPath string value; false for nodes that have none.
bool stringValue(xmlNodePtr node, std::string& out);
// Node kinds that can be detached and re-attached as children.
bool isMovable(xmlNodePtr node);
// Appends `node` as the last child of `parent` (an element or an attribute)
// without libxml2's merging of adjacent text nodes, which would free a node a
// caller may still hold.
void linkLast(xmlNodePtr node, xmlNodePtr parent);

// The whole document, pretty-printed, in UTF-8; false for a document without
// a root element.
bool serializeDocument(xmlDocPtr doc, std::string& out);
// The node's own XML text, not pretty-printed.
bool serializeNode(xmlNodePtr node, std::string& out);

}  // namespace XmlInternal
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_XML_PARSER_INTERNAL_H_
