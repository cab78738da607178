// The queries of XMLParser (declared in xml_parser.h): XPath evaluated in the
// thread's context, the string values and node lists it selects, and the
// reads of one node (its children, tag, attributes and maps).
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <utility>

#include "utils/logging.h"
#include "utils/xml_parser.h"
#include "utils/xml_parser_internal.h"
#include "utils/xml_thread_contexts.h"

namespace BriselUtils {

using namespace XmlInternal;

// Matches are appended to `nodes`, which is not cleared first. True means the query selected a
// node set, even an empty one, so callers that need a match also test nodes.empty(). An expression
// such as count(//a) evaluates well but yields a number, and is refused with an error.
bool XMLParser::evaluate(const std::string& query, std::vector<xmlNodePtr>& nodes,
                         std::string& error) {
  // libxml2 would evaluate only the part before the NUL.
  if (query.find('\0') != std::string::npos) {
    error = "the query holds a NUL byte";
    return false;
  }
  // Must be in place before the evaluation, so that a syntax error in the query ends up in the
  // description used below instead of going to the handlers installed before.
  ErrorCapture capture;
  xmlXPathObjectPtr result = nullptr;
  // Two failures are told apart: false is reported as lack of memory, while true with a null
  // result means that the query itself failed.
  if (!threadEvaluate(document, query, result)) {
    error = "out of memory";
    return false;
  }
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
  // Frees the result and its array of pointers, not the tree nodes they point at: those belong to
  // the document, so the pointers in `nodes` outlive this call but not the tree.
  xmlXPathFreeObject(result);
  return ok;
}

// The handle given out is the address of the element inside retainedObjects, so that container
// must keep its elements in place as it grows. Each call adds an entry, and the handle is good for
// as long as the entry stays there.
void* XMLParser::retainList(std::vector<xmlNodePtr> nodes) {
  retainedObjects.push_back(std::move(nodes));
  return &retainedObjects.back();
}

// A failed query and one without matches both give false and the same log line. A boolean
// expression such as count(//a) > 0 also gives false, even when it holds, because evaluate accepts
// node sets only.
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
  // Only the first node of the set is read; when it has no string value, `out` keeps what it held.
  if (!stringValue(nodes.front(), out)) {
    LogLine(logger, kLevelFailure, kComponent,
            "Error is accessing property value in stringValueForXQuery for query - %s",
            query.c_str());
    return false;
  }
  return true;
}

// No match is a success here, with a count of 0. Values are added after what `out` already holds,
// and `count` covers only those added by this call.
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
    // A node without a value is skipped, not replaced by an empty string: of three nodes with the
    // second lacking one, `out` gains two and the third node's value comes second. The index
    // logged is the one in the node set.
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

// The count is zeroed before any check, so each null return leaves it at 0. A query without
// matches returns null without a log line and retains nothing.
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
  // Taken before the move below, after which `nodes` can no longer be relied on for its size.
  int length = static_cast<int>(nodes.size());
  void* list = retainList(std::move(nodes));
  if (count != nullptr) *count = length;
  return list;
}

void* XMLParser::getNodeAtIndexFromNodeList(void* nodeList, int index) {
  if (!usableNode(nodeList, "Error in getNodeAtIndexFromNodeList",
                  "Error in getNodeAtIndexFromNodeList, ADNodeList is NULL"))
    return nullptr;
  // The cast is unchecked: `nodeList` has to be a handle that came from retainList, not a node
  // pointer.
  const auto& nodes = *static_cast<const std::vector<xmlNodePtr>*>(nodeList);
  // With three nodes, index 2 is the last one accepted; 3 and -1 are logged and give null.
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

// Here `count` is required: without it nothing is read. A node without children gives a retained
// empty list with count 0, not null, so null means a missing argument. Text nodes are listed,
// comments are not.
void* XMLParser::getChildrenNodeList(void* node, int* count) {
  if (count == nullptr) return nullptr;
  *count = 0;
  if (node == nullptr) return nullptr;
  auto* parent = static_cast<xmlNodePtr>(node);
  std::vector<xmlNodePtr> children;
  // The children pointer of an entity reference leads to the entity's declaration in the DTD, not
  // to content of the node's own.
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
  // May set `out` to null and still return true, when the document has no root element.
  out = xmlDocGetRootElement(document);
  return true;
}

bool XMLParser::getNodeTag(void* node, std::string& out) {
  if (!usableNode(node, "Error in getMapOfNode", "getMapFromNode ... node is null")) return false;
  auto* n = static_cast<xmlNodePtr>(node);
  // Document nodes are turned away here and leave `out` as it was. A text node passes, with
  // libxml2's fixed name "text".
  if (!hasName(n)) return false;
  out = qualifiedName(n);
  return true;
}

// Maps each direct child's name to its whole string value, deeper text included: a child
// <p><a>1</a><b>2</b></p> gives p = "12", with no entries for a and b.
std::map<std::string, std::string> XMLParser::getMapFromNode(void* node) {
  std::map<std::string, std::string> map;
  if (!usableNode(node, "Error in getMapFromNode", "getMapFromNode ... node is null")) return map;
  auto* parent = static_cast<xmlNodePtr>(node);
  if (parent->type == XML_ENTITY_REF_NODE) return map;
  for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
    if (child->type == XML_COMMENT_NODE || isText(child) || !hasName(child)) continue;
    std::string value;
    stringValue(child, value);
    // emplace does not overwrite, so the first of several children with one name wins:
    // <a>1</a><a>2</a> leaves a = "1".
    map.emplace(qualifiedName(child), std::move(value));
  }
  return map;
}

std::map<std::string, std::string> XMLParser::getMapOfNode(void* node) {
  std::map<std::string, std::string> map;
  if (!usableNode(node, "Error in getMapOfNode", "getMapFromNode ... node is null")) return map;
  auto* n = static_cast<xmlNodePtr>(node);
  // Gives at most one entry, the node itself; comments, text and nameless nodes give an empty map.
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
  // Only elements have a `properties` field: libxml2's other node structures share just the
  // leading fields, so reading it from an attribute or a document would read something else.
  if (n->type != XML_ELEMENT_NODE) return map;
  for (xmlAttrPtr attr = n->properties; attr != nullptr; attr = attr->next) {
    std::string value;
    // The cast works because xmlAttr begins with the same fields as xmlNode, up to the namespace
    // that qualifiedName reads. Namespace declarations are kept apart from `properties`, so no
    // xmlns entry appears in the map.
    stringValue(reinterpret_cast<xmlNodePtr>(attr), value);
    map.emplace(qualifiedName(reinterpret_cast<xmlNodePtr>(attr)), std::move(value));
  }
  return map;
}

}  // namespace BriselUtils
