#include "utils/xml_parser.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <vector>

#include "utils/file_reading.h"
#include "utils/logging.h"
#include "utils/xml_parser_internal.h"
#include "utils/xml_text.h"
#include "utils/xml_thread_contexts.h"

namespace BriselUtils {

using namespace XmlInternal;

namespace {

const char kInternalSubsetRefused[] =
    "documents with an internal DTD subset (<!DOCTYPE ... [ ... ]>) are not accepted";
const char kNulRefused[] = "the text holds a NUL byte before its end";
const char kNotXmlTextRefused[] = "the document holds text that is not well-formed UTF-8";
const char kNotWrittenWholeRefused[] = "the document would not parse again once written: ";
const char kUndeclaredPrefixRefused[] = "the document holds a name whose prefix is not declared";

const char kTooManyAttributesRefused[] =
    "an element holds more than 256 attributes or lies in the scope of more than 256 namespace "
    "declarations";

// libxml2 2.9.14 compares each attribute of a start tag with every earlier
// one and appends it to the element past all of them, and looks every prefix
// up among all the namespaces in scope: a tag of n attributes costs n * n,
// and a document of many declarations and prefixed names the product of the
// two. No document of the system comes near either bound.
constexpr int kMaxAttributesPerElement = 256;
constexpr int kMaxNamespacesInScope = 256;
// The text goes to libxml2 in slices of this size, so that a start tag is
// stopped within one slice of passing a bound, before it has cost much.
constexpr size_t kInputSlice = 4096;

struct ParseState {
  bool internalSubsetSeen = false;
  bool boundPassed = false;
};

// The text as libxml2 reads it, a slice at a time.
struct SlicedInput {
  const char* next;
  size_t left;
  xmlParserCtxtPtr ctxt;
};

// The attribute slots libxml2 has grown to hold ((n + 2) * 10 for n
// attributes) and its stack of namespaces (two entries for each) tell, while
// a start tag is still being read, that it has passed a bound.
bool boundPassedWhileReading(xmlParserCtxtPtr ctxt) {
  return ctxt->maxatts > 10 * (kMaxAttributesPerElement + 2) ||
         ctxt->nsNr > 2 * kMaxNamespacesInScope;
}

// A start tag that has passed a bound gets no more text: the parse ends
// there, and parseInto refuses it.
int readSlice(void* context, char* buffer, int length) {
  auto* input = static_cast<SlicedInput*>(context);
  if (boundPassedWhileReading(input->ctxt)) {
    static_cast<ParseState*>(input->ctxt->_private)->boundPassed = true;
    return 0;
  }
  const size_t count = std::min({input->left, kInputSlice, static_cast<size_t>(length)});
  std::memcpy(buffer, input->next, count);
  input->next += count;
  input->left -= count;
  return static_cast<int>(count);
}

// The exact bounds, checked for every element libxml2 reports.
void boundedStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix,
                         const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                         int attributeCount, int defaultedCount, const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
  xmlSAX2StartElementNs(userData, localName, prefix, uri, namespaceCount, namespaces,
                        attributeCount, defaultedCount, attributes);
  if (attributeCount > kMaxAttributesPerElement || ctxt->nsNr > 2 * kMaxNamespacesInScope) {
    static_cast<ParseState*>(ctxt->_private)->boundPassed = true;
    xmlStopParser(ctxt);
  }
}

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

bool isXmlText(const xmlChar* text) {
  return text == nullptr || IsXmlText(reinterpret_cast<const char*>(text));
}

bool nodeHoldsXmlText(xmlNodePtr node) {
  if (!isXmlText(node->name)) return false;
  if (node->type == XML_DTD_NODE) {
    // The identifiers of the document type declaration are written back.
    auto* dtd = reinterpret_cast<xmlDtdPtr>(node);
    return isXmlText(dtd->ExternalID) && isXmlText(dtd->SystemID);
  }
  if (node->type == XML_ELEMENT_NODE) {
    for (xmlNsPtr ns = node->nsDef; ns != nullptr; ns = ns->next) {
      if (!isXmlText(ns->prefix) || !isXmlText(ns->href)) return false;
    }
    for (xmlAttrPtr attr = node->properties; attr != nullptr; attr = attr->next) {
      std::string value;
      if (!isXmlText(attr->name)) return false;
      if (stringValue(reinterpret_cast<xmlNodePtr>(attr), value) && !IsXmlText(value)) {
        return false;
      }
    }
    return true;
  }
  return node->type == XML_ENTITY_REF_NODE || isXmlText(node->content);
}

// A name the recovering parse kept with its prefix because no namespace
// declares it; written back, no strict parse takes it.
bool hasUndeclaredPrefix(const xmlChar* name, xmlNsPtr ns) {
  return ns == nullptr && name != nullptr && xmlStrchr(name, ':') != nullptr;
}

bool namesAreDeclared(xmlNodePtr node) {
  if (node->type != XML_ELEMENT_NODE) return true;
  if (hasUndeclaredPrefix(node->name, node->ns)) return false;
  for (xmlAttrPtr attr = node->properties; attr != nullptr; attr = attr->next) {
    if (hasUndeclaredPrefix(attr->name, attr->ns)) return false;
  }
  return true;
}

// Calls `visit` on every node of the document in document order, descending
// into elements (attributes are the visitor's); stops when it returns false.
template <typename Visit>
bool visitNodes(xmlDocPtr doc, Visit visit) {
  xmlNodePtr node = doc->children;
  while (node != nullptr) {
    if (!visit(node)) return false;
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      continue;
    }
    while (node != nullptr && node->next == nullptr) {
      node = node->parent == reinterpret_cast<xmlNodePtr>(doc) ? nullptr : node->parent;
    }
    if (node != nullptr) node = node->next;
  }
  return true;
}

// The recovering parse copies bytes it cannot decode into the tree as they
// are, and keeps names whose prefix no namespace declares; a document that
// holds any is refused, so that every text the wrapper hands out is UTF-8
// and every document it writes parses again. False, the reason in `error`,
// when it holds any.
bool recoveredTreeIsSound(xmlDocPtr doc, std::string& error) {
  return visitNodes(doc, [&error](xmlNodePtr node) {
    if (!nodeHoldsXmlText(node)) {
      error = kNotXmlTextRefused;
      return false;
    }
    if (!namesAreDeclared(node)) {
      error = kUndeclaredPrefixRefused;
      return false;
    }
    return true;
  });
}

// No entity is ever declared (an internal subset is refused, an external one
// never loaded), yet the recovering parse keeps references to undeclared
// entities, in content and attribute values, when the document names an
// external DTD. Written back they would be references that no parse accepts;
// they are dropped, as the parse itself drops them without a DTD.
void dropEntityReferences(xmlDocPtr doc) {
  std::vector<xmlNodePtr> references;
  visitNodes(doc, [&references](xmlNodePtr node) {
    if (node->type == XML_ENTITY_REF_NODE) references.push_back(node);
    if (node->type != XML_ELEMENT_NODE) return true;
    for (xmlAttrPtr attr = node->properties; attr != nullptr; attr = attr->next) {
      for (xmlNodePtr part = attr->children; part != nullptr; part = part->next) {
        if (part->type == XML_ENTITY_REF_NODE) references.push_back(part);
      }
    }
    return true;
  });
  for (xmlNodePtr reference : references) {
    xmlUnlinkNode(reference);
    xmlFreeNode(reference);
  }
}

// A NUL character before the end. In a text that a byte-order mark declares
// UTF-16 the NUL bytes are halves of characters: only a code unit 0 counts.
bool holdsNulCharacter(const std::string& bytes) {
  const bool utf16 = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                           (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  if (!utf16) return bytes.find('\0') != std::string::npos;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\0' && bytes[i + 1] == '\0') return true;
  }
  return false;
}

}  // namespace

XMLParser::XMLParser() = default;

XMLParser::XMLParser(void* logger) : logger(logger) {}

XMLParser::~XMLParser() {
  if (document != nullptr) xmlFreeDoc(document);
  if (holdingDocument != nullptr) xmlFreeDoc(holdingDocument);
}

void XMLParser::setLogger(void* newLogger) { logger = newLogger; }

bool XMLParser::isInitialized() { return document != nullptr; }

bool XMLParser::isInvalidAccess() {
  if (document != nullptr) return false;
  LogLine(logger, kLevelFailure, kComponent, "XML Not initialized");
  return true;
}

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

bool XMLParser::parseInto(const std::string& bytes, bool lenient, std::string& error) {
  ensureLibraryInitialized();
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "document too large";
    return false;
  }
  // libxml2 would stop at the NUL and take the part before it for the whole.
  // A file may be UTF-16 (its byte-order mark says so); a message text is not.
  if (lenient ? holdsNulCharacter(bytes) : bytes.find('\0') != std::string::npos) {
    error = kNulRefused;
    return false;
  }
  ErrorCapture capture;
  ParseState state;
  xmlDocPtr doc = nullptr;
  {
    // Message texts, parsed all the time, reuse the thread's context; the
    // rare lenient parse of a file gets one of its own.
    ParserContextLease lease(!lenient);
    xmlParserCtxtPtr ctxt = lease.get();
    if (ctxt == nullptr) {
      error = "out of memory";
      return false;
    }
    ctxt->_private = &state;
    ctxt->sax->internalSubset = &refuseInternalSubset;
    ctxt->sax->startElementNs = &boundedStartElement;
    // No NOENT (entities stay unexpanded, so external ones are never fetched),
    // no DTD loading, no network; NODICT keeps node names owned by the nodes,
    // so nodes can move between documents.
    int options = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOBLANKS;
    if (lenient) options |= XML_PARSE_RECOVER;
    SlicedInput input{bytes.data(), bytes.size(), ctxt};
    doc = xmlCtxtReadIO(ctxt, &readSlice, nullptr, &input, nullptr, nullptr, options);
  }

  bool ok = doc != nullptr;
  if (state.boundPassed) {
    ok = false;
    error = kTooManyAttributesRefused;
  } else if (state.internalSubsetSeen || (ok && hasInternalSubset(doc))) {
    ok = false;
    error = kInternalSubsetRefused;
  } else if (ok && xmlDocGetRootElement(doc) == nullptr) {
    ok = false;
    error = capture.hasError() ? capture.description() : "no root element";
  } else if (!ok || (!lenient && capture.hasError())) {
    ok = false;
    error = capture.hasError() ? capture.description() : "the document could not be parsed";
  } else if (lenient && !recoveredTreeIsSound(doc, error)) {
    ok = false;
  }
  if (ok && lenient) {
    dropEntityReferences(doc);
    // What the repair kept must make a text that a strict parse takes once
    // written; the recovering parse lets through more than the checks above
    // name (a namespace name that is not a URI, an xml:id that is no name).
    std::string written;
    std::string strictError;
    XMLParser strict;
    if (!serializeDocument(doc, written) || !strict.parseInto(written, false, strictError)) {
      ok = false;
      error = kNotWrittenWholeRefused + strictError;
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
  if (!FileUtils::readWholeFile(path, FileUtils::kMaxFileReadBytes, bytes, error)) {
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

}  // namespace BriselUtils
