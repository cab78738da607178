#include "utils/xml_parser.h"

#include <libxml/parser.h>

#include <exception>
#include <vector>

#include "utils/file_reading.h"
#include "utils/logging.h"
#include "utils/xml_parser_internal.h"
#include "utils/xml_text.h"

namespace BriselUtils {

using namespace XmlInternal;

namespace {

const char kNotXmlTextRefused[] = "the document holds text that is not well-formed UTF-8";
const char kNotWrittenWholeRefused[] = "the document would not parse again once written: ";
const char kUndeclaredPrefixRefused[] = "the document holds a name whose prefix is not declared";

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
  ReadMode mode;
  mode.lenient = lenient;
  // A file says how it is encoded; a message text is UTF-8 whatever it says.
  mode.declaredEncoding = lenient;
  // Message texts, parsed all the time, reuse the thread's context; the rare
  // lenient parse of a file gets one of its own.
  mode.reuseContext = !lenient;
  xmlDocPtr doc = readDocument(bytes.data(), bytes.size(), mode, error);
  if (doc == nullptr) return false;
  bool ok = !lenient || recoveredTreeIsSound(doc, error);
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
    xmlFreeDoc(doc);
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
