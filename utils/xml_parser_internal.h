// What the parsing, query and building parts of the XML wrapper share: the
// libxml2 error capture, node predicates, serialisation and the log levels.
// Private to the wrapper's own sources.
#ifndef TESSALY_UTILS_XML_PARSER_INTERNAL_H_
#define TESSALY_UTILS_XML_PARSER_INTERNAL_H_

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <string>

namespace BriselUtils {
namespace XmlInternal {

constexpr const char* kComponent = "XMLParser";
constexpr int kLevelFailure = 20;
constexpr int kLevelError = 40;

inline const xmlChar* toXml(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Initialises libxml2 once per process; it is never cleaned up, as the host
// may use it as well.
void ensureLibraryInitialized();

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
