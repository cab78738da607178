#include "utils/xml_parser_internal.h"

#include <libxml/globals.h>
#include <libxml/parser.h>

#include <mutex>

namespace BriselUtils {
namespace XmlInternal {

namespace {

void ignoreGenericError(void*, const char*, ...) {}

}  // namespace

void ensureLibraryInitialized() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// The setters and the global-looking names are macros over these accessors,
// which look the calling thread's state up on every use; each slot is looked
// up once here and written through the same address on the way out.
ErrorCapture::ErrorCapture()
    : mStructured(__xmlStructuredError()),
      mStructuredContext(__xmlStructuredErrorContext()),
      mGeneric(__xmlGenericError()),
      mGenericContext(__xmlGenericErrorContext()),
      mPreviousStructured(*mStructured),
      mPreviousStructuredContext(*mStructuredContext),
      mPreviousGeneric(*mGeneric),
      mPreviousGenericContext(*mGenericContext) {
  *mStructuredContext = this;
  *mStructured = &ErrorCapture::record;
  *mGenericContext = nullptr;
  *mGeneric = &ignoreGenericError;
}

ErrorCapture::~ErrorCapture() {
  *mGenericContext = mPreviousGenericContext;
  *mGeneric = mPreviousGeneric;
  *mStructuredContext = mPreviousStructuredContext;
  *mStructured = mPreviousStructured;
}

void ErrorCapture::record(void* userData, xmlErrorPtr error) {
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

bool isText(xmlNodePtr node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

bool stringValue(xmlNodePtr node, std::string& out) {
  xmlChar* content = xmlNodeGetContent(node);
  if (content == nullptr) return false;
  out = reinterpret_cast<const char*>(content);
  xmlFree(content);
  return true;
}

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
  // Without its root element (moved to another parser or detached) the text
  // would be a declaration alone, which no reader takes for a document.
  if (xmlDocGetRootElement(doc) == nullptr) return false;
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

}  // namespace XmlInternal
}  // namespace BriselUtils
