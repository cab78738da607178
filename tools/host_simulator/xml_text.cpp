#include "tools/host_simulator/xml_text.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <algorithm>

namespace hostsim {
namespace {

struct ErrorCapture {
  std::string message;
  int line = 0;
};

void CaptureStructuredError(void* context, xmlErrorPtr error) {
  auto* capture = static_cast<ErrorCapture*>(context);
  if (error == nullptr || !capture->message.empty()) return;
  capture->message = error->message != nullptr ? error->message : "XML error";
  while (!capture->message.empty() &&
         (capture->message.back() == '\n' || capture->message.back() == ' ')) {
    capture->message.pop_back();
  }
  capture->line = error->line;
}

void IgnoreGenericError(void*, const char*, ...) {}

// Keeps libxml2's error output away from stderr for one call, restoring the
// handlers the process had before.
class QuietErrors {
 public:
  explicit QuietErrors(ErrorCapture* capture)
      : previousStructured(xmlStructuredError),
        previousStructuredContext(xmlStructuredErrorContext),
        previousGeneric(xmlGenericError),
        previousGenericContext(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
    xmlSetStructuredErrorFunc(capture, CaptureStructuredError);
  }
  ~QuietErrors() {
    xmlSetStructuredErrorFunc(previousStructuredContext, previousStructured);
    xmlSetGenericErrorFunc(previousGenericContext, previousGeneric);
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  xmlStructuredErrorFunc previousStructured;
  void* previousStructuredContext;
  xmlGenericErrorFunc previousGeneric;
  void* previousGenericContext;
};

std::string ToString(const xmlChar* text) {
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

XmlDocPtr ParseXml(const std::string& text, std::string& error, int& line) {
  xmlInitParser();
  error.clear();
  line = 0;
  if (text.empty()) {
    error = "empty document";
    return nullptr;
  }
  ErrorCapture capture;
  XmlDocPtr doc;
  {
    QuietErrors quiet(&capture);
    doc.reset(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                            XML_PARSE_NONET | XML_PARSE_NODICT));
  }
  if (doc == nullptr) {
    error = capture.message.empty() ? "not a well-formed XML document" : capture.message;
    line = capture.line;
    return nullptr;
  }
  // Nothing the simulator reads declares a DTD; an internal subset can only
  // be an entity bomb or a mistake.
  if (doc->intSubset != nullptr) {
    error = "documents with a DTD are not accepted";
    const size_t at = text.find("<!DOCTYPE");
    if (at != std::string::npos) {
      line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    }
    return nullptr;
  }
  if (xmlDocGetRootElement(doc.get()) == nullptr) {
    error = "document has no root element";
    return nullptr;
  }
  return doc;
}

std::string NodeName(const xmlNode* node) {
  if (node == nullptr || node->name == nullptr) return "";
  std::string name;
  if (node->ns != nullptr && node->ns->prefix != nullptr) {
    name = ToString(node->ns->prefix) + ":";
  }
  return name + ToString(node->name);
}

std::string NodeText(const xmlNode* node) {
  if (node == nullptr) return "";
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = ToString(content);
  xmlFree(content);
  return text;
}

bool HasAttribute(const xmlNode* node, const char* name) {
  return node != nullptr && xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

std::string NodeAttribute(const xmlNode* node, const char* name, const std::string& fallback) {
  if (!HasAttribute(node, name)) return fallback;
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = ToString(value);
  xmlFree(value);
  return text;
}

std::string SerializeNode(xmlNode* node) {
  if (node == nullptr) return "";
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) return "";
  xmlNodeDump(buffer, node->doc, node, 0, 0);
  std::string text = ToString(xmlBufferContent(buffer));
  xmlBufferFree(buffer);
  return text;
}

xmlNode* FirstElementChild(const xmlNode* node) {
  if (node == nullptr) return nullptr;
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) return child;
  }
  return nullptr;
}

std::string PayloadText(xmlNode* node) {
  xmlNode* element = FirstElementChild(node);
  return element != nullptr ? SerializeNode(element) : NodeText(node);
}

XPathResult XPathString(xmlDoc* doc, const std::string& query, std::string& out) {
  if (doc == nullptr) return XPathResult::kNotFound;
  ErrorCapture capture;
  QuietErrors quiet(&capture);
  xmlXPathContextPtr context = xmlXPathNewContext(doc);
  if (context == nullptr) return XPathResult::kBadQuery;
  xmlXPathObjectPtr result =
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), context);
  XPathResult outcome = XPathResult::kBadQuery;
  if (result != nullptr) {
    if (result->type == XPATH_NODESET) {
      if (result->nodesetval != nullptr && result->nodesetval->nodeNr > 0) {
        out = NodeText(result->nodesetval->nodeTab[0]);
        outcome = XPathResult::kFound;
      } else {
        outcome = XPathResult::kNotFound;
      }
    } else {
      xmlChar* value = xmlXPathCastToString(result);
      out = ToString(value);
      xmlFree(value);
      outcome = XPathResult::kFound;
    }
    xmlXPathFreeObject(result);
  }
  xmlXPathFreeContext(context);
  return outcome;
}

std::string EscapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace hostsim
