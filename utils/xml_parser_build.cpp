// Building and writing with XMLParser (declared in xml_parser.h): creating,
// adding, moving and deleting nodes, setting values by query, and writing
// the document or one node as text or to a file.
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "utils/file_utils.h"
#include "utils/logging.h"
#include "utils/xml_namespace_scope.h"
#include "utils/xml_parser.h"
#include "utils/xml_parser_internal.h"
#include "utils/xml_text.h"

namespace BriselUtils {

using namespace XmlInternal;

namespace {

// A comment ends at the first "--" and cannot end in "-"; a processing
// instruction ends at the first "?>"; none of the three node kinds escapes a
// carriage return, which a parser reads back as a line feed.
bool nodeCanHold(xmlNodePtr node, const std::string& value) {
  switch (node->type) {
    case XML_COMMENT_NODE:
      return value.find("--") == std::string::npos && (value.empty() || value.back() != '-') &&
             value.find('\r') == std::string::npos;
    case XML_PI_NODE:
      // Blanks after the target only separate it from the value.
      return value.find("?>") == std::string::npos && value.find('\r') == std::string::npos &&
             (value.empty() || (value[0] != ' ' && value[0] != '\t' && value[0] != '\n'));
    case XML_CDATA_SECTION_NODE:
      return value.find('\r') == std::string::npos;
    case XML_ATTRIBUTE_NODE:
      // A parser refuses an xml:id whose value is not a name.
      return !xmlStrEqual(node->name, BAD_CAST "id") || node->ns == nullptr ||
             !xmlStrEqual(node->ns->href, XML_XML_NAMESPACE) ||
             xmlValidateNCName(toXml(value), 0) == 0;
    default:
      return true;
  }
}

// Unlinks `node` from its parent. Under an identifier attribute the
// document's ID table, keyed by the attribute's value, follows the change: an
// entry left under the old value would still name the attribute after it has
// moved to another document and been freed there.
void unlinkNode(xmlNodePtr node) {
  auto* attr = node->parent != nullptr && node->parent->type == XML_ATTRIBUTE_NODE
                   ? reinterpret_cast<xmlAttrPtr>(node->parent)
                   : nullptr;
  xmlDocPtr doc = node->doc;
  const bool wasId =
      attr != nullptr && attr->atype == XML_ATTRIBUTE_ID && xmlRemoveID(doc, attr) == 0;
  xmlUnlinkNode(node);
  if (!wasId) return;
  xmlChar* value = xmlNodeListGetString(doc, attr->children, 1);
  if (value != nullptr) {
    ErrorCapture capture;
    xmlAddID(nullptr, doc, value, attr);
    xmlFree(value);
  }
}

bool declaresDefaultNamespace(xmlNodePtr element) {
  for (xmlNsPtr ns = element->nsDef; ns != nullptr; ns = ns->next) {
    if (ns->prefix == nullptr) return true;
  }
  return false;
}

// True when the element `parent` lies in a default namespace.
bool inDefaultNamespace(xmlNodePtr parent) {
  xmlNsPtr outer = xmlSearchNs(parent->doc, parent, nullptr);
  return outer != nullptr && outer->href != nullptr && outer->href[0] != '\0';
}

// An element without a namespace just placed below one that lies in a default
// namespace would fall into it when the written text is parsed again, and no
// longer answer to its name: each such element of the placed subtree gets
// xmlns="". A subtree that declares its own default is left as it is.
void keepOutOfDefaultNamespace(xmlNodePtr node) {
  xmlNodePtr parent = node->parent;
  if (node->type != XML_ELEMENT_NODE || parent == nullptr || parent->type != XML_ELEMENT_NODE ||
      !inDefaultNamespace(parent))
    return;
  std::vector<xmlNodePtr> pending = {node};
  while (!pending.empty()) {
    xmlNodePtr element = pending.back();
    pending.pop_back();
    if (declaresDefaultNamespace(element)) continue;
    if (element->ns == nullptr) {
      xmlNewNs(element, BAD_CAST "", nullptr);
      continue;
    }
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) pending.push_back(child);
    }
  }
}

xmlAttrPtr plainAttribute(xmlNodePtr element, const std::string& name) {
  for (xmlAttrPtr attr = element->properties; attr != nullptr; attr = attr->next) {
    if (attr->ns == nullptr && xmlStrEqual(attr->name, toXml(name))) return attr;
  }
  return nullptr;
}

bool fitsInOneText(const std::string& value) { return value.size() <= kMaxXmlTextBytes; }

size_t contentBytes(xmlNodePtr node) {
  return node->content != nullptr ? std::strlen(reinterpret_cast<const char*>(node->content)) : 0;
}

// Bytes of the siblings of kind `type` that follow one another from `from`
// on, walking forward or back and leaving `skip` out; the walk ends once past
// the bound.
size_t runBytes(xmlNodePtr from, xmlElementType type, bool forward, xmlNodePtr skip) {
  size_t bytes = 0;
  for (xmlNodePtr at = from; at != nullptr && bytes <= kMaxXmlTextBytes;
       at = forward ? at->next : at->prev) {
    if (at == skip) continue;
    if (at->type != type) break;
    bytes += contentBytes(at);
  }
  return bytes;
}

// Text nodes written next to one another are read back as one text, and
// CDATA sections next to one another as one section (a text beside a section
// stays apart): true when the run of kind `type` that `middle` bytes make
// with the runs ending at `before` and starting at `after` (`skip` left out)
// is one the parse takes.
bool joinedRunFits(xmlNodePtr before, size_t middle, xmlNodePtr after, xmlElementType type,
                   xmlNodePtr skip) {
  return runBytes(before, type, false, skip) + middle + runBytes(after, type, true, skip) <=
         kMaxXmlTextBytes;
}

// Appending `node` after the last child of `parent` (`node` taken out of its
// place first, which may be among those children).
bool arrivingKeepsRunsInBounds(xmlNodePtr node, xmlNodePtr parent) {
  if (!isText(node)) return true;
  xmlNodePtr last = parent->last == node ? node->prev : parent->last;
  return joinedRunFits(last, contentBytes(node), nullptr, node->type, node);
}

// Declarations in scope on a new element placed under the element `parent`,
// or on any element of a placed subtree that neither declares nor uses a
// namespace: it is placed as it is, but for the undeclaration its top
// element gets below a default namespace.
int declarationsOfPlainChild(xmlNodePtr parent) {
  return declarationsInScope(parent) + (inDefaultNamespace(parent) ? 1 : 0);
}

// Elements from the root element down to `node`, both counted.
int depthOf(xmlNodePtr node) {
  int depth = 0;
  for (; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent) ++depth;
  return depth;
}

// Levels of elements in the subtree of `node` (0 for a node of another kind),
// walked without recursion; the walk ends once past `limit`.
int heightOf(xmlNodePtr node, int limit) {
  if (node->type != XML_ELEMENT_NODE) return 0;
  int height = 0;
  std::vector<std::pair<xmlNodePtr, int>> pending = {{node, 1}};
  while (!pending.empty()) {
    const auto [at, depth] = pending.back();
    pending.pop_back();
    height = std::max(height, depth);
    if (height > limit) break;
    for (xmlNodePtr child = at->children; child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) pending.emplace_back(child, depth + 1);
    }
  }
  return height;
}

// Bytes of `value` once written as an attribute value, escapes included.
size_t writtenAttributeBytes(const xmlChar* value) {
  size_t bytes = 0;
  for (; value != nullptr && *value != 0; ++value) {
    switch (*value) {
      case '"':
        bytes += 6;
        break;
      case '&':
      case '\n':
      case '\r':
        bytes += 5;
        break;
      case '<':
      case '>':
      case '\t':
        bytes += 4;
        break;
      default:
        bytes += 1;
    }
  }
  return bytes;
}

// Bytes of the element's start tag once written, with the attribute `name`
// set to `value` (given or replaced), so that the parser's view of one tag
// (kMaxXmlStartTagBytes) holds it.
size_t writtenStartTagBytes(xmlNodePtr element, const std::string& name, const std::string& value) {
  size_t bytes =
      2 + qualifiedName(element).size() + 4 + name.size() + writtenAttributeBytes(toXml(value));
  for (xmlNsPtr ns = element->nsDef; ns != nullptr; ns = ns->next) {
    bytes +=
        10 + (ns->prefix != nullptr ? xmlStrlen(ns->prefix) : 0) + writtenAttributeBytes(ns->href);
  }
  for (xmlAttrPtr attr = element->properties; attr != nullptr; attr = attr->next) {
    const std::string attrName = qualifiedName(reinterpret_cast<xmlNodePtr>(attr));
    if (attr->ns == nullptr && attrName == name) continue;
    xmlChar* attrValue = xmlNodeListGetString(element->doc, attr->children, 0);
    bytes += 4 + attrName.size() + writtenAttributeBytes(attrValue);
    xmlFree(attrValue);
  }
  return bytes;
}

int attributeCount(xmlNodePtr element) {
  int count = 0;
  for (xmlAttrPtr attr = element->properties; attr != nullptr; attr = attr->next) ++count;
  return count;
}

}  // namespace

bool XMLParser::getXMLString(std::string& out) {
  if (document == nullptr || !serializeDocument(document, out)) {
    LogLine(logger, kLevelFailure, kComponent, "Error in getXMLString");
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
    } else {
      xmlSetTreeDoc(node, parent->doc);
      linkLast(node, parent);
      xmlReconciliateNs(parent->doc, node);
    }
  } else {
    linkLast(node, parent);
    // Re-declares what the new place lacks under the same prefixes, as
    // adoption does; xmlReconciliateNs would rename the elements instead.
    xmlDOMWrapReconcileNamespaces(nullptr, node, 0);
  }
  keepOutOfDefaultNamespace(node);
}

bool XMLParser::leavingKeepsRunsInBounds(xmlNodePtr node) {
  xmlNodePtr before = node->prev;
  xmlNodePtr after = node->next;
  if (before == nullptr || after == nullptr || !isText(before) || after->type != before->type)
    return true;
  // What a parser holds is never written together.
  xmlNodePtr parent = node->parent;
  const auto* owner = static_cast<const XMLParser*>(node->doc->_private);
  if (owner != nullptr && owner->holdingDocument == node->doc && parent != nullptr &&
      parent->parent == reinterpret_cast<xmlNodePtr>(node->doc))
    return true;
  return joinedRunFits(before, 0, after, before->type, nullptr);
}

bool XMLParser::detachToOwner(xmlNodePtr node) {
  if (node->doc == nullptr || node->doc->_private == nullptr) return false;
  auto* owner = static_cast<XMLParser*>(node->doc->_private);
  xmlNodePtr holder = owner->holdingRoot();
  if (holder == nullptr) return false;
  unlinkNode(node);
  attach(node, holder);
  return true;
}

bool XMLParser::replaceChildrenWithText(xmlNodePtr node, const std::string& value) {
  xmlNodePtr text = xmlNewDocTextLen(node->doc, toXml(value), static_cast<int>(value.size()));
  if (text == nullptr) return false;
  auto* attr = node->type == XML_ATTRIBUTE_NODE ? reinterpret_cast<xmlAttrPtr>(node) : nullptr;
  const bool isId = attr != nullptr && attr->atype == XML_ATTRIBUTE_ID;
  // The ID table is keyed by the value, so the entry follows the change.
  if (isId) xmlRemoveID(node->doc, attr);
  // Old children are detached rather than freed: callers may hold them.
  while (node->children != nullptr) {
    if (!detachToOwner(node->children)) {
      xmlFreeNode(text);
      return false;
    }
  }
  linkLast(text, node);
  if (isId) xmlAddID(nullptr, node->doc, toXml(value), attr);
  return true;
}

xmlNodePtr XMLParser::newElement(xmlDocPtr doc, const std::string& name, const std::string& value) {
  if (doc == nullptr || !IsXmlName(name) || !IsXmlText(value) || !fitsInOneText(value))
    return nullptr;
  xmlNodePtr element = xmlNewDocNode(doc, nullptr, toXml(name), nullptr);
  if (element == nullptr || value.empty()) return element;
  xmlNodePtr text = xmlNewDocTextLen(doc, toXml(value), static_cast<int>(value.size()));
  if (text == nullptr) {
    xmlFreeNode(element);
    return nullptr;
  }
  linkLast(text, element);
  return element;
}

bool XMLParser::createNodeWithNameAndValue(const std::string& name, const std::string& value,
                                           void*& out) {
  xmlNodePtr holder = nullptr;
  if (IsXmlName(name) && IsXmlText(value) && fitsInOneText(value)) holder = holdingRoot();
  xmlNodePtr element = holder != nullptr ? newElement(holder->doc, name, value) : nullptr;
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
  auto* target = static_cast<xmlNodePtr>(parent);
  if (target->type != XML_ELEMENT_NODE) return false;
  // Made in the parent's own document, the element needs no holding place
  // and no adoption; it has no namespace, as adoption would have left it.
  xmlNodePtr element =
      depthOf(target) < kMaxXmlDepth && declarationsOfPlainChild(target) <= kMaxXmlNamespacesInScope
          ? newElement(target->doc, name, value)
          : nullptr;
  if (element == nullptr) {
    LogLine(logger, kLevelFailure, kComponent,
            "Error in createNodeWithNameAndValue, XML Not initialized.");
    LogLine(logger, kLevelFailure, kComponent,
            "createNodeWithNameAndValue fails inside addChildToNode!");
    return false;
  }
  linkLast(element, target);
  keepOutOfDefaultNamespace(element);
  out = element;
  return true;
}

bool XMLParser::addChildWithPeerText(const std::string& name, const std::string& text,
                                     void* parent) {
  void* ignored = nullptr;
  return addChildWithPeerText(name, text, parent, ignored);
}

bool XMLParser::addChildWithPeerText(const std::string& name, const std::string& text, void* parent,
                                     void*& out) {
  if (IsXmlText(text)) return addChildToNode(name, text, parent, out);
  if (!addChildToNode(name, ToXmlText(text), parent, out)) return false;
  LogLine(logger, kLevelFailure, kComponent,
          "Characters XML cannot hold were replaced in the text of %s", name.c_str());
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
  const int room = kMaxXmlDepth - depthOf(target);
  if (heightOf(child, room) > room) return false;
  if (!leavingKeepsRunsInBounds(child) || !arrivingKeepsRunsInBounds(child, target)) return false;
  if (child->type == XML_ELEMENT_NODE) {
    const int declared = usesNamespaces(child) ? declarationsOncePlaced(child, target, &attach)
                                               : declarationsOfPlainChild(target);
    if (declared < 0 || declared > kMaxXmlNamespacesInScope) return false;
  }
  unlinkNode(child);
  attach(child, target);
  return true;
}

bool XMLParser::addAttributeToNode(void* node, const std::string& name, const std::string& value) {
  if (node == nullptr) {
    LogLine(logger, kLevelFailure, kComponent, "Error in addAttributeToNode, node is null!");
    return false;
  }
  auto* element = static_cast<xmlNodePtr>(node);
  if (element->type != XML_ELEMENT_NODE || !IsXmlName(name) || !IsXmlText(value)) return false;
  ErrorCapture capture;
  xmlAttrPtr existing = plainAttribute(element, name);
  if ((existing == nullptr && attributeCount(element) >= kMaxXmlAttributesPerElement) ||
      writtenStartTagBytes(element, name, value) > kMaxXmlStartTagBytes) {
    return false;
  }
  if (existing != nullptr) {
    return replaceChildrenWithText(reinterpret_cast<xmlNodePtr>(existing), value);
  }
  return xmlNewProp(element, toXml(name), toXml(value)) != nullptr;
}

bool XMLParser::addMapToNode(void* parent, const std::map<std::string, std::string>& map) {
  // All entries or none: an entry refused after others went in would leave
  // the document without it while the call reported the last one's success.
  for (const auto& [key, value] : map) {
    // The refused addition logs its own lines and adds nothing.
    if (!IsXmlName(key) || !IsXmlText(value) || !fitsInOneText(value)) {
      addChildToNode(key, value, parent);
      return false;
    }
  }
  bool result = false;
  for (const auto& [key, value] : map) result = addChildToNode(key, value, parent);
  return result;
}

bool XMLParser::setValueForXQuery(const std::string& query, const std::string& value) {
  if (document == nullptr) {
    LogLine(logger, kLevelError, kComponent, "setValueForXQuery...XMLParser not initialized");
    return false;
  }
  if (query.empty() || !IsXmlText(value) || !fitsInOneText(value)) {
    LogLine(logger, kLevelError, kComponent, "setValueForXQuery...invalid arguments");
    return false;
  }
  auto* node = static_cast<xmlNodePtr>(getNodeForXQuery(query));
  if (node == nullptr) {
    LogLine(logger, kLevelError, kComponent, "setValueForXQuery...no node for XQuery");
    return false;
  }
  if (!nodeCanHold(node, value) ||
      (isText(node) && !joinedRunFits(node->prev, value.size(), node->next, node->type, nullptr)) ||
      (node->type == XML_ATTRIBUTE_NODE && node->parent != nullptr &&
       writtenStartTagBytes(node->parent, qualifiedName(node), value) > kMaxXmlStartTagBytes)) {
    LogLine(logger, kLevelError, kComponent, "setValueForXQuery...invalid arguments");
    return false;
  }
  ErrorCapture capture;
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
      return replaceChildrenWithText(node, value);
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      // These hold their text themselves: nothing a caller holds is freed.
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
  if (!isMovable(n) || !leavingKeepsRunsInBounds(n)) return false;
  return detachToOwner(n);
}

}  // namespace BriselUtils
