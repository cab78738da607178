#include "utils/xml_parser.h"

#include <fcntl.h>
#include <libxml/chvalid.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

#include "utils/file_utils.h"
#include "utils/logging.h"

namespace BriselUtils {

namespace {

constexpr const char* kComponent = "XMLParser";
constexpr int kLevelFailure = 20;
constexpr int kLevelError = 40;

const char kInternalSubsetRefused[] =
    "documents with an internal DTD subset (<!DOCTYPE ... [ ... ]>) are not accepted";

const xmlChar* toXml(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

void ensureLibraryInitialized() {
  // The host may use libxml2 as well, so it is initialised once and never
  // cleaned up.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

void ignoreGenericError(void*, const char*, ...) {}

// Diverts every libxml2 report of the current thread for the lifetime of the
// object, keeping the first error as the description, and puts the previous
// handlers back afterwards.
class ErrorCapture {
 public:
  ErrorCapture()
      : mPreviousStructured(xmlStructuredError),
        mPreviousStructuredContext(xmlStructuredErrorContext),
        mPreviousGeneric(xmlGenericError),
        mPreviousGenericContext(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(this, &ErrorCapture::record);
    xmlSetGenericErrorFunc(nullptr, &ignoreGenericError);
  }
  ~ErrorCapture() {
    xmlSetGenericErrorFunc(mPreviousGenericContext, mPreviousGeneric);
    xmlSetStructuredErrorFunc(mPreviousStructuredContext, mPreviousStructured);
  }
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  bool hasError() const { return mHasError; }
  const std::string& description() const { return mDescription; }

 private:
  static void record(void* userData, xmlErrorPtr error) {
    auto* self = static_cast<ErrorCapture*>(userData);
    if (error == nullptr || error->level < XML_ERR_ERROR || self->mHasError) return;
    self->mHasError = true;
    std::string message = error->message != nullptr ? error->message : "unknown error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
      message.pop_back();
    }
    if (error->line > 0) message = "line " + std::to_string(error->line) + ": " + message;
    self->mDescription = message;
  }

  xmlStructuredErrorFunc mPreviousStructured;
  void* mPreviousStructuredContext;
  xmlGenericErrorFunc mPreviousGeneric;
  void* mPreviousGenericContext;
  bool mHasError = false;
  std::string mDescription;
};

struct ParseState {
  bool internalSubsetSeen = false;
};

// Runs when "<!DOCTYPE name ids" has been read and blanks skipped; a "[" at
// the current position opens an internal subset. Stopping here means no
// entity declaration is ever read, so nothing can be expanded.
void refuseInternalSubset(void* userData, const xmlChar* name, const xmlChar* externalId,
                          const xmlChar* systemId) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
  xmlSAX2InternalSubset(userData, name, externalId, systemId);
  if (ctxt->input != nullptr && ctxt->input->cur != nullptr && *ctxt->input->cur == '[') {
    static_cast<ParseState*>(ctxt->_private)->internalSubsetSeen = true;
    xmlStopParser(ctxt);
  }
}

bool hasInternalSubset(xmlDocPtr doc) {
  xmlDtdPtr subset = doc->intSubset;
  return subset != nullptr && (subset->children != nullptr || subset->entities != nullptr ||
                               subset->elements != nullptr || subset->attributes != nullptr ||
                               subset->pentities != nullptr || subset->notations != nullptr);
}

std::string qualifiedName(xmlNodePtr node) {
  if (node->name == nullptr) return std::string();
  std::string name = reinterpret_cast<const char*>(node->name);
  if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns != nullptr &&
      node->ns->prefix != nullptr) {
    name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + name;
  }
  return name;
}

bool hasName(xmlNodePtr node) {
  return node->name != nullptr && node->type != XML_DOCUMENT_NODE &&
         node->type != XML_HTML_DOCUMENT_NODE;
}

// The XPath string value; false for nodes that have none.
bool stringValue(xmlNodePtr node, std::string& out) {
  xmlChar* content = xmlNodeGetContent(node);
  if (content == nullptr) return false;
  out = reinterpret_cast<const char*>(content);
  xmlFree(content);
  return true;
}

bool isText(xmlNodePtr node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// Node kinds that can be detached and re-attached as children.
bool isMovable(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
      return true;
    default:
      return false;
  }
}

// Appends without libxml2's merging of adjacent text nodes, which would free a
// node a caller may still hold.
void linkLast(xmlNodePtr node, xmlNodePtr parent) {
  node->parent = parent;
  node->next = nullptr;
  node->prev = parent->last;
  if (parent->last != nullptr) {
    parent->last->next = node;
  } else {
    parent->children = node;
  }
  parent->last = node;
}

bool serializeDocument(xmlDocPtr doc, std::string& out) {
  ErrorCapture capture;
  xmlChar* text = nullptr;
  int size = 0;
  // Passing the encoding makes the declaration say UTF-8 for this output only;
  // the document keeps the encoding it declared.
  xmlDocDumpFormatMemoryEnc(doc, &text, &size, "UTF-8", 1);
  if (text == nullptr) return false;
  out.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
  xmlFree(text);
  return true;
}

bool serializeNode(xmlNodePtr node, std::string& out) {
  ErrorCapture capture;
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) return false;
  bool ok = xmlNodeDump(buffer, node->doc, node, 0, 0) >= 0;
  if (ok) {
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
               static_cast<size_t>(xmlBufferLength(buffer)));
  }
  xmlBufferFree(buffer);
  return ok;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  // Non-blocking so that a FIFO at the path is refused below instead of waiting for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    ok = false;
    error = "not a regular file";
  }
  std::string data;
  char chunk[65536];
  while (ok) {
    ssize_t count = read(fd, chunk, sizeof(chunk));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ok = false;
      error = std::strerror(errno);
    } else if (count == 0) {
      break;
    } else {
      data.append(chunk, static_cast<size_t>(count));
    }
  }
  close(fd);
  if (ok) bytes.swap(data);
  return ok;
}

}  // namespace

XMLParser::XMLParser() = default;

XMLParser::XMLParser(void* logger) : logger(logger) {}

XMLParser::~XMLParser() {
  if (xpathContext != nullptr) xmlXPathFreeContext(xpathContext);
  if (document != nullptr) xmlFreeDoc(document);
  if (holdingDocument != nullptr) xmlFreeDoc(holdingDocument);
}

void XMLParser::setLogger(void* newLogger) { logger = newLogger; }

bool XMLParser::isInitialized() { return document != nullptr; }

bool XMLParser::usableNode(const void* node, const char* noDocumentLine, const char* nullNodeLine) {
  if (isInvalidAccess()) {
    LogLine(logger, kLevelFailure, kComponent, noDocumentLine);
    return false;
  }
  if (node == nullptr) {
    LogLine(logger, kLevelFailure, kComponent, nullNodeLine);
    return false;
  }
  return true;
}

bool XMLParser::isInvalidAccess() {
  if (document != nullptr) return false;
  LogLine(logger, kLevelFailure, kComponent, "XML Not initialized");
  return true;
}

bool XMLParser::parseInto(const std::string& bytes, bool lenient, std::string& error) {
  ensureLibraryInitialized();
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "document too large";
    return false;
  }
  ErrorCapture capture;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) {
    error = "out of memory";
    return false;
  }
  ParseState state;
  ctxt->_private = &state;
  ctxt->sax->internalSubset = &refuseInternalSubset;
  // No NOENT (entities stay unexpanded, so external ones are never fetched),
  // no DTD loading, no network; NODICT keeps node names owned by the nodes,
  // so nodes can move between documents.
  int options = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOBLANKS;
  if (lenient) options |= XML_PARSE_RECOVER;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    nullptr, options);
  xmlFreeParserCtxt(ctxt);

  bool ok = doc != nullptr;
  if (state.internalSubsetSeen || (ok && hasInternalSubset(doc))) {
    ok = false;
    error = kInternalSubsetRefused;
  } else if (ok && xmlDocGetRootElement(doc) == nullptr) {
    ok = false;
    error = capture.hasError() ? capture.description() : "no root element";
  } else if (!ok || (!lenient && capture.hasError())) {
    ok = false;
    error = capture.hasError() ? capture.description() : "the document could not be parsed";
  }
  if (ok) {
    xpathContext = xmlXPathNewContext(doc);
    if (xpathContext == nullptr) {
      ok = false;
      error = "out of memory";
    }
  }
  if (!ok) {
    if (doc != nullptr) xmlFreeDoc(doc);
    return false;
  }
  doc->_private = this;
  document = doc;
  return true;
}

bool XMLParser::initWithXMLPath(const std::string& path) {
  if (document != nullptr) {
    LogLine(logger, kLevelError, kComponent,
            "Error Description : XML is already initialized, trying to initilize again.");
    return false;
  }
  std::string bytes;
  std::string error;
  if (!readWholeFile(path, bytes, error)) {
    LogLine(logger, kLevelError, kComponent,
            "ERROR invalid xml file path. Could not read data from path %s", path.c_str());
    LogLine(logger, kLevelError, kComponent, "Error Description %s", error.c_str());
    return false;
  }
  if (!parseInto(bytes, true, error)) {
    LogLine(logger, kLevelError, kComponent, "Error in initWithXMLPath %s", path.c_str());
    LogLine(logger, kLevelError, kComponent, "Error Description %s", error.c_str());
    return false;
  }
  return true;
}

bool XMLParser::initWithXMLString(const std::string& xml) {
  if (document != nullptr) {
    LogLine(logger, kLevelError, kComponent,
            "Error Description : XML is already initialized, tring to initilize again.");
    return false;
  }
  try {
    std::string error;
    if (!parseInto(xml, false, error)) {
      LogLine(logger, kLevelFailure, kComponent,
              "Error in initWithXMLString, error description - %s", error.c_str());
      return false;
    }
  } catch (const std::exception& e) {
    LogLine(logger, kLevelFailure, kComponent,
            "Exception in initWithXMLString, error description - %s", e.what());
    return false;
  }
  return true;
}

bool XMLParser::writeXMLToFilePathInUTF8(const std::string& path) {
  if (path.empty() || document == nullptr) return false;
  std::string text;
  if (!serializeDocument(document, text)) return false;
  return FileUtils::CreateFileWithContentAtPath(path, text, nullptr);
}

bool XMLParser::evaluate(const std::string& query, std::vector<xmlNodePtr>& nodes,
                         std::string& error) {
  ErrorCapture capture;
  xpathContext->node = reinterpret_cast<xmlNodePtr>(document);
  xmlXPathObjectPtr result = xmlXPathEval(toXml(query), xpathContext);
  if (result == nullptr) {
    error = capture.hasError() ? capture.description() : "the query could not be evaluated";
    return false;
  }
  bool ok = result->type == XPATH_NODESET;
  if (!ok) {
    error = "the query does not select nodes";
  } else if (result->nodesetval != nullptr) {
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlNodePtr node = result->nodesetval->nodeTab[i];
      // Namespace nodes in a result are copies freed with the result.
      if (node != nullptr && node->type != XML_NAMESPACE_DECL) nodes.push_back(node);
    }
  }
  xmlXPathFreeObject(result);
  return ok;
}

void* XMLParser::retainList(std::vector<xmlNodePtr> nodes) {
  retainedObjects.push_back(std::move(nodes));
  return &retainedObjects.back();
}

bool XMLParser::nodeExistsXQuery(const std::string& query) {
  if (isInvalidAccess()) {
    LogLine(logger, kLevelFailure, kComponent, "Error in nodeExistsXQuery for query - %s",
            query.c_str());
    return false;
  }
  std::vector<xmlNodePtr> nodes;
  std::string error;
  if (!evaluate(query, nodes, error) || nodes.empty()) {
    LogLine(logger, kLevelFailure, kComponent, "Node count < 0 in nodeExistsXQuery for query - %s",
            query.c_str());
    return false;
  }
  return true;
}

bool XMLParser::stringValueForXQuery(const std::string& query, std::string& out) {
  if (isInvalidAccess()) {
    LogLine(logger, kLevelFailure, kComponent, "Error in stringValueForXQuery for query - %s",
            query.c_str());
    return false;
  }
  std::vector<xmlNodePtr> nodes;
  std::string error;
  if (!evaluate(query, nodes, error) || nodes.empty()) {
    LogLine(logger, kLevelFailure, kComponent,
            "Node count < 0 in stringValueForXQuery for query - %s", query.c_str());
    return false;
  }
  if (!stringValue(nodes.front(), out)) {
    LogLine(logger, kLevelFailure, kComponent,
            "Error is accessing property value in stringValueForXQuery for query - %s",
            query.c_str());
    return false;
  }
  return true;
}

bool XMLParser::stringValueListForXQuery(const std::string& query, std::vector<std::string>& out,
                                         int* count) {
  if (isInvalidAccess()) {
    LogLine(logger, kLevelFailure, kComponent, "Error in stringValueListForXQuery - %s",
            query.c_str());
    return false;
  }
  std::vector<xmlNodePtr> nodes;
  std::string error;
  if (!evaluate(query, nodes, error)) {
    LogLine(logger, kLevelError, kComponent,
            "Node count < 0 in getNodeForXQuery for query - %s. or got error %s", query.c_str(),
            error.c_str());
    return false;
  }
  int appended = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    std::string value;
    if (!stringValue(nodes[i], value)) {
      LogLine(logger, kLevelError, kComponent, "stringValueListForXQuery - %s - NULL at %d",
              query.c_str(), static_cast<int>(i));
      continue;
    }
    out.push_back(std::move(value));
    ++appended;
  }
  if (count != nullptr) *count = appended;
  return true;
}

void* XMLParser::getNodeForXQuery(const std::string& query) {
  if (isInvalidAccess()) {
    LogLine(logger, kLevelFailure, kComponent, "Error in getNodeForXQuery for query - %s",
            query.c_str());
    return nullptr;
  }
  std::vector<xmlNodePtr> nodes;
  std::string error;
  if (!evaluate(query, nodes, error) || nodes.empty()) {
    LogLine(logger, kLevelFailure, kComponent, "Node count < 0 in getNodeForXQuery for query - %s",
            query.c_str());
    return nullptr;
  }
  return nodes.front();
}

void* XMLParser::getNodeListForXQuery(const std::string& query, int* count) {
  if (count != nullptr) *count = 0;
  if (isInvalidAccess()) {
    LogLine(logger, kLevelFailure, kComponent, "Error in getNodeListForXQuery for query - %s",
            query.c_str());
    return nullptr;
  }
  std::vector<xmlNodePtr> nodes;
  std::string error;
  if (!evaluate(query, nodes, error)) {
    LogLine(logger, kLevelFailure, kComponent,
            "Node Not found in getNodeListForXQuery for query - %s - err( %s )", query.c_str(),
            error.c_str());
    return nullptr;
  }
  if (nodes.empty()) return nullptr;
  int length = static_cast<int>(nodes.size());
  void* list = retainList(std::move(nodes));
  if (count != nullptr) *count = length;
  return list;
}

void* XMLParser::getNodeAtIndexFromNodeList(void* nodeList, int index) {
  if (!usableNode(nodeList, "Error in getNodeAtIndexFromNodeList",
                  "Error in getNodeAtIndexFromNodeList, ADNodeList is NULL"))
    return nullptr;
  const auto& nodes = *static_cast<const std::vector<xmlNodePtr>*>(nodeList);
  if (index < 0 || static_cast<size_t>(index) >= nodes.size()) {
    LogLine(logger, kLevelFailure, kComponent,
            "Error in getNodeAtIndexFromNodeList, invalid index - %d ", index);
    return nullptr;
  }
  return nodes[static_cast<size_t>(index)];
}

bool XMLParser::getNodeValueAtIndexFromNodeList(void* nodeList, int index, std::string& out) {
  auto* node = static_cast<xmlNodePtr>(getNodeAtIndexFromNodeList(nodeList, index));
  if (node == nullptr) return false;
  stringValue(node, out);
  return true;
}

void* XMLParser::getChildrenNodeList(void* node, int* count) {
  if (count == nullptr) return nullptr;
  *count = 0;
  if (node == nullptr) return nullptr;
  auto* parent = static_cast<xmlNodePtr>(node);
  std::vector<xmlNodePtr> children;
  if (parent->type != XML_ENTITY_REF_NODE) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
      if (child->type != XML_COMMENT_NODE) children.push_back(child);
    }
  }
  int length = static_cast<int>(children.size());
  void* list = retainList(std::move(children));
  *count = length;
  return list;
}

bool XMLParser::getRootNode(void*& out) {
  if (document == nullptr) {
    LogLine(logger, kLevelFailure, kComponent, "Error in getRootNode");
    return false;
  }
  out = xmlDocGetRootElement(document);
  return true;
}

bool XMLParser::getNodeTag(void* node, std::string& out) {
  if (!usableNode(node, "Error in getMapOfNode", "getMapFromNode ... node is null")) return false;
  auto* n = static_cast<xmlNodePtr>(node);
  if (!hasName(n)) return false;
  out = qualifiedName(n);
  return true;
}

bool XMLParser::getXMLString(std::string& out) {
  if (document == nullptr) {
    LogLine(logger, kLevelFailure, kComponent, "Error in getXMLString");
    return false;
  }
  return serializeDocument(document, out);
}

bool XMLParser::getXMLStringOfNode(void* node, std::string& out) {
  if (!usableNode(node, "Error invalid access in getNodeXMLStringOfNode",
                  "Error in getNodeXMLString, node is null"))
    return false;
  return serializeNode(static_cast<xmlNodePtr>(node), out);
}

bool XMLParser::getNodeXMLString(void* node, std::string& out) {
  if (!usableNode(node, "Error in getNodeXMLString", "Error in getNodeXMLString, node is null"))
    return false;
  auto* parent = static_cast<xmlNodePtr>(node);
  xmlNodePtr child = parent->type == XML_ENTITY_REF_NODE ? nullptr : parent->children;
  if (child == nullptr) {
    LogLine(logger, kLevelFailure, kComponent, "Error in getNodeXMLString, current node is null");
    return false;
  }
  for (; child != nullptr; child = child->next) {
    if (child->type != XML_COMMENT_NODE) return getXMLStringOfNode(child, out);
  }
  return false;
}

bool XMLParser::getNodeFirstChildString(void* node, std::string& out) {
  if (!usableNode(node, "Error in getNodeFirstChildString",
                  "Error in getNodeFirstChildString, node is null!"))
    return false;
  auto* parent = static_cast<xmlNodePtr>(node);
  xmlNodePtr child = parent->type == XML_ENTITY_REF_NODE ? nullptr : parent->children;
  if (child == nullptr) {
    LogLine(logger, kLevelFailure, kComponent,
            "Error in getNodeFirstChildString, curNode is null!");
    return false;
  }
  return serializeNode(child, out);
}

std::map<std::string, std::string> XMLParser::getMapFromNode(void* node) {
  std::map<std::string, std::string> map;
  if (!usableNode(node, "Error in getMapFromNode", "getMapFromNode ... node is null")) return map;
  auto* parent = static_cast<xmlNodePtr>(node);
  if (parent->type == XML_ENTITY_REF_NODE) return map;
  for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
    if (child->type == XML_COMMENT_NODE || isText(child) || !hasName(child)) continue;
    std::string value;
    stringValue(child, value);
    map.emplace(qualifiedName(child), std::move(value));
  }
  return map;
}

std::map<std::string, std::string> XMLParser::getMapOfNode(void* node) {
  std::map<std::string, std::string> map;
  if (!usableNode(node, "Error in getMapOfNode", "getMapFromNode ... node is null")) return map;
  auto* n = static_cast<xmlNodePtr>(node);
  if (n->type == XML_COMMENT_NODE || isText(n) || !hasName(n)) return map;
  std::string value;
  stringValue(n, value);
  map.emplace(qualifiedName(n), std::move(value));
  return map;
}

std::map<std::string, std::string> XMLParser::getAttrsMapOfNode(void* node) {
  std::map<std::string, std::string> map;
  if (!usableNode(node, "Error in getMapFromNode", "getMapFromNode ... node is null")) return map;
  auto* n = static_cast<xmlNodePtr>(node);
  if (n->type != XML_ELEMENT_NODE) return map;
  for (xmlAttrPtr attr = n->properties; attr != nullptr; attr = attr->next) {
    std::string value;
    stringValue(reinterpret_cast<xmlNodePtr>(attr), value);
    map.emplace(qualifiedName(reinterpret_cast<xmlNodePtr>(attr)), std::move(value));
  }
  return map;
}

xmlNodePtr XMLParser::holdingRoot() {
  if (holdingDocument == nullptr) {
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (doc == nullptr) return nullptr;
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, BAD_CAST "held", nullptr);
    if (root == nullptr) {
      xmlFreeDoc(doc);
      return nullptr;
    }
    xmlDocSetRootElement(doc, root);
    doc->_private = this;
    holdingDocument = doc;
  }
  return xmlDocGetRootElement(holdingDocument);
}

void XMLParser::attach(xmlNodePtr node, xmlNodePtr parent) {
  ErrorCapture capture;
  if (node->doc != parent->doc) {
    // Adoption rewrites the subtree's document pointers and re-declares the
    // namespaces it uses, so it no longer refers to anything of the source.
    if (xmlDOMWrapAdoptNode(nullptr, node->doc, node, parent->doc, parent, 0) == 0) {
      linkLast(node, parent);
      return;
    }
    xmlSetTreeDoc(node, parent->doc);
    linkLast(node, parent);
    xmlReconciliateNs(parent->doc, node);
  } else {
    linkLast(node, parent);
    xmlReconciliateNs(parent->doc, node);
  }
}

bool XMLParser::detachToOwner(xmlNodePtr node) {
  if (node->doc == nullptr || node->doc->_private == nullptr) return false;
  auto* owner = static_cast<XMLParser*>(node->doc->_private);
  xmlNodePtr holder = owner->holdingRoot();
  if (holder == nullptr) return false;
  xmlUnlinkNode(node);
  attach(node, holder);
  return true;
}

// True when the bytes are UTF-8 made only of characters XML 1.0 allows, so
// that the written document parses again.
static bool isXmlText(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t offset = 0;
  while (offset < text.size()) {
    const size_t left = text.size() - offset;
    int length = left > 4 ? 4 : static_cast<int>(left);
    const int character = xmlGetUTF8Char(bytes + offset, &length);
    if (character < 0 || length <= 0 || !xmlIsCharQ(character)) return false;
    offset += static_cast<size_t>(length);
  }
  return true;
}

bool XMLParser::createNodeWithNameAndValue(const std::string& name, const std::string& value,
                                           void*& out) {
  xmlNodePtr holder = nullptr;
  xmlNodePtr element = nullptr;
  if (xmlValidateName(toXml(name), 0) == 0 && isXmlText(value)) holder = holdingRoot();
  if (holder != nullptr) element = xmlNewDocNode(holder->doc, nullptr, toXml(name), nullptr);
  if (element != nullptr && !value.empty()) {
    xmlNodePtr text = xmlNewDocTextLen(holder->doc, toXml(value), static_cast<int>(value.size()));
    if (text == nullptr) {
      xmlFreeNode(element);
      element = nullptr;
    } else {
      linkLast(text, element);
    }
  }
  if (element == nullptr) {
    LogLine(logger, kLevelFailure, kComponent,
            "Error in createNodeWithNameAndValue, XML Not initialized.");
    return false;
  }
  linkLast(element, holder);
  out = element;
  return true;
}

bool XMLParser::addChildToNode(const std::string& name, const std::string& value, void* parent) {
  void* ignored = nullptr;
  return addChildToNode(name, value, parent, ignored);
}

bool XMLParser::addChildToNode(const std::string& name, const std::string& value, void* parent,
                               void*& out) {
  if (parent == nullptr) {
    LogLine(logger, kLevelFailure, kComponent,
            "Error in createNodeWithNameAndValue, node is null!");
    return false;
  }
  if (static_cast<xmlNodePtr>(parent)->type != XML_ELEMENT_NODE) return false;
  void* element = nullptr;
  if (!createNodeWithNameAndValue(name, value, element)) {
    LogLine(logger, kLevelFailure, kComponent,
            "createNodeWithNameAndValue fails inside addChildToNode!");
    return false;
  }
  if (!addChildToNode(element, parent)) return false;
  out = element;
  return true;
}

bool XMLParser::addChildToNode(void* node, void* parent) {
  if (node == nullptr || parent == nullptr) {
    LogLine(logger, kLevelFailure, kComponent, "Error in addChildToNode, newNode or node is null!");
    return false;
  }
  auto* child = static_cast<xmlNodePtr>(node);
  auto* target = static_cast<xmlNodePtr>(parent);
  if (!isMovable(child) || target->type != XML_ELEMENT_NODE) return false;
  // A node cannot become its own descendant.
  for (xmlNodePtr ancestor = target; ancestor != nullptr; ancestor = ancestor->parent) {
    if (ancestor == child) return false;
  }
  xmlUnlinkNode(child);
  attach(child, target);
  return true;
}

bool XMLParser::addAttributeToNode(void* node, const std::string& name, const std::string& value) {
  if (node == nullptr) {
    LogLine(logger, kLevelFailure, kComponent, "Error in addAttributeToNode, node is null!");
    return false;
  }
  auto* element = static_cast<xmlNodePtr>(node);
  if (element->type != XML_ELEMENT_NODE || xmlValidateName(toXml(name), 0) != 0 ||
      !isXmlText(value)) {
    return false;
  }
  ErrorCapture capture;
  return xmlSetProp(element, toXml(name), toXml(value)) != nullptr;
}

bool XMLParser::addMapToNode(void* parent, const std::map<std::string, std::string>& map) {
  bool result = false;
  for (const auto& entry : map) result = addChildToNode(entry.first, entry.second, parent);
  return result;
}

bool XMLParser::setValueForXQuery(const std::string& query, const std::string& value) {
  if (document == nullptr) {
    LogLine(logger, kLevelError, kComponent, "setValueForXQuery...XMLParser not initialized");
    return false;
  }
  if (query.empty()) {
    LogLine(logger, kLevelError, kComponent, "setValueForXQuery...invalid arguments");
    return false;
  }
  auto* node = static_cast<xmlNodePtr>(getNodeForXQuery(query));
  if (node == nullptr) {
    LogLine(logger, kLevelError, kComponent, "setValueForXQuery...no node for XQuery");
    return false;
  }
  ErrorCapture capture;
  switch (node->type) {
    case XML_ELEMENT_NODE: {
      if (!isXmlText(value)) return false;
      xmlNodePtr text = xmlNewDocTextLen(node->doc, toXml(value), static_cast<int>(value.size()));
      if (text == nullptr) return false;
      // Old children are detached rather than freed: callers may hold them.
      while (node->children != nullptr) {
        if (!detachToOwner(node->children)) {
          xmlFreeNode(text);
          return false;
        }
      }
      linkLast(text, node);
      return true;
    }
    case XML_ATTRIBUTE_NODE: {
      auto* attr = reinterpret_cast<xmlAttrPtr>(node);
      return xmlSetNsProp(attr->parent, attr->ns, attr->name, toXml(value)) != nullptr;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      xmlNodeSetContentLen(node, toXml(value), static_cast<int>(value.size()));
      return true;
    default:
      return false;
  }
}

bool XMLParser::deleteNode(void* node) {
  if (node == nullptr) {
    LogLine(logger, kLevelFailure, kComponent, "Error in deleteNode, node is null!");
    return false;
  }
  auto* n = static_cast<xmlNodePtr>(node);
  if (!isMovable(n)) return false;
  return detachToOwner(n);
}

}  // namespace BriselUtils
