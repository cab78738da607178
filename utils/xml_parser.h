// The XML reader and writer of the library: one parser holds at most one
// document, answers XPath lookups on it and builds or rewrites it. Nodes and
// node lists are opaque `void*` handles owned by the parsers; callers never free
// a handle. Every failure is a result (false, null, an empty map) plus log lines
// (component "XMLParser") through the parser's logger; nothing is thrown.
//
// Handle lifetimes: a node handle is valid while the document that holds it
// lives (its parser's, or the one it was moved into); a node detached with
// deleteNode, or created and not yet attached, lives until its parser dies. A
// node-list handle lives as long as the parser that returned it. No later
// operation on any parser frees a node a handle refers to.
//
// Texts: every text the parser hands out is UTF-8, and every document it
// writes parses again with the same texts.
//
// Bounds: every parse refuses a document past any of the bounds below (a
// start tag only some way past its bound, see there), and the building
// operations refuse to make one (see there), so that what the wrapper builds
// it can read again. They are libxml2's own limits without its "huge" mode,
// and the wrapper's bounds on attributes and namespaces.
#ifndef TESSALY_UTILS_XML_PARSER_H_
#define TESSALY_UTILS_XML_PARSER_H_

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace BriselUtils {

// Elements nest at most this deep, the root element counting one: the XML
// parser refuses an element inside more open elements than this less one.
constexpr int kMaxXmlDepth = 257;
// One text (the characters between two pieces of markup, references
// replaced; CDATA sections next to one another count as one, a text beside a
// section as two), comment or processing instruction holds at most this many
// bytes.
constexpr size_t kMaxXmlTextBytes = 10000000;
// A name (of an element, attribute or prefix) holds at most this many bytes.
constexpr size_t kMaxXmlNameBytes = 50000;
// A start tag, as written (its name, attributes with their escaped values and
// namespace declarations), of at most this many bytes parses wherever it
// lies. libxml2 refuses a tag once it and the little it still holds of the
// text before it (a few hundred bytes) pass 10,000,000 bytes
// (XML_MAX_LOOKUP_LIMIT), looking a few hundred bytes ahead: a longer tag
// parses or not as it falls, and one more than a few hundred bytes past
// 10,000,000 never does. The building operations refuse a start tag longer
// than this bound, a little less than the parse may take.
constexpr size_t kMaxXmlStartTagBytes = 10000000 - 4096;
// An element carries at most this many attributes, and lies in the scope of
// at most this many namespace declarations: the XML parser compares each
// attribute with every earlier one of its tag, and looks each prefix up
// among all declarations in scope.
constexpr int kMaxXmlAttributesPerElement = 256;
constexpr int kMaxXmlNamespacesInScope = 256;

class XMLParser {
 public:
  // An empty parser; lines go to `logger` (see LogLine), or to the
  // process-wide targets when it is null.
  XMLParser();
  explicit XMLParser(void* logger);
  // Frees the document and everything the parser created or detached.
  ~XMLParser();

  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  void setLogger(void* logger);

  // True once initWithXMLPath or initWithXMLString has succeeded.
  bool isInitialized();
  // False when there is a document; otherwise logs "XML Not initialized" and
  // returns true.
  bool isInvalidAccess();

  // Reads the whole file and parses it leniently (recoverable markup errors are
  // repaired; references to undeclared entities are dropped). False, parser
  // left empty, when the file cannot be read or holds no usable document (one
  // with a NUL character, or with text that is not UTF-8, included), or when
  // the parser already holds one (kept). A file in another encoding than
  // UTF-8 says so by its byte-order mark or its declaration (UTF-16 and UCS-4
  // by either, as XML detects them).
  bool initWithXMLPath(const std::string& path);
  // Parses `xml` strictly. False, parser left empty, for text that is not a
  // well-formed document (one with a NUL byte included); false and the first
  // document kept when initialized. Documents with an internal DTD subset are
  // refused either way.
  bool initWithXMLString(const std::string& xml);

  // Replaces the file at `path` atomically with the pretty-printed document in
  // UTF-8. False for an empty path, no document, one without a root element
  // (see getXMLString) or a failed write; logs nothing.
  bool writeXMLToFilePathInUTF8(const std::string& path);

  // Queries are XPath 1.0 expressions evaluated with the document node as
  // context; a result that is not a node set counts as an error.

  // True when the query selects at least one node.
  bool nodeExistsXQuery(const std::string& query);
  // out = string value of the first node selected; out unchanged on false.
  bool stringValueForXQuery(const std::string& query, std::string& out);
  // Appends the string value of every node selected to `out` (never cleared);
  // *count (when not null) = number appended. True also for no match; false,
  // count untouched, when the query fails.
  bool stringValueListForXQuery(const std::string& query, std::vector<std::string>& out,
                                int* count);
  // The first node selected; null when none or on failure.
  void* getNodeForXQuery(const std::string& query);
  // The list of all nodes selected with *count = its length; null with
  // *count = 0 when none or on failure.
  void* getNodeListForXQuery(const std::string& query, int* count);
  // The node at `index` (from 0); null for a null list or an index outside it.
  void* getNodeAtIndexFromNodeList(void* nodeList, int index);
  // out = string value of the node at `index`; false, out unchanged, as for
  // getNodeAtIndexFromNodeList. A node without a string value: true, out unchanged.
  bool getNodeValueAtIndexFromNodeList(void* nodeList, int index, std::string& out);
  // A new list of the node's children except comments, *count = its length
  // (empty list for a childless node). Null at once for a null count; null
  // with *count = 0 for a null node.
  void* getChildrenNodeList(void* node, int* count);

  // out = the root element, null when the document has none. False only when
  // there is no document.
  bool getRootNode(void*& out);
  // out = the node's qualified name; false, out unchanged, for a nameless node.
  bool getNodeTag(void* node, std::string& out);

  // out = the whole document, pretty-printed, in UTF-8. False, out unchanged,
  // also once the document has lost its root element (moved or detached):
  // what is written always parses again.
  bool getXMLString(std::string& out);
  // out = the node's own XML text, not pretty-printed.
  bool getXMLStringOfNode(void* node, std::string& out);
  // out = XML text of the node's first child that is not a comment; false
  // when it has none.
  bool getNodeXMLString(void* node, std::string& out);
  // out = XML text of the node's first child of any kind; false when childless.
  bool getNodeFirstChildString(void* node, std::string& out);

  // Child name -> child string value, for each child that is neither a comment
  // nor text; on a repeated name the first stays. Empty on failure.
  std::map<std::string, std::string> getMapFromNode(void* node);
  // The one entry node name -> node string value; empty for a comment or text
  // node, or on failure.
  std::map<std::string, std::string> getMapOfNode(void* node);
  // Attribute name -> attribute value. Empty on failure.
  std::map<std::string, std::string> getAttrsMapOfNode(void* node);

  // Names are checked with IsXmlName and texts with IsXmlText (xml_text.h):
  // a building operation given either that XML cannot hold refuses it and
  // changes nothing, so that what the parser writes always parses again. For
  // the same reason the building operations refuse, changing nothing, past
  // the bounds that the parse refuses (above):
  // - a text of more than kMaxXmlTextBytes, counted with the texts it would
  //   lie next to (deleting or moving the node between two texts, moving a
  //   text after one, setting the value of a text beside others);
  // - an element that would lie deeper than kMaxXmlDepth (a moved subtree
  //   counts all its levels);
  // - an attribute more than kMaxXmlAttributesPerElement;
  // - a start tag longer than kMaxXmlStartTagBytes once written;
  // - an element in the scope of more than kMaxXmlNamespacesInScope
  //   namespace declarations, counting what the operation itself declares:
  //   the xmlns="" that keeps an element out of a default namespace (see
  //   below), and what a moved subtree's namespaces need declared in their
  //   new place.
  // The parse does not widen its bounds to what could be built. An element
  // without a namespace that an operation places below one in a default
  // namespace undeclares it (xmlns=""), so that it stays without.

  // out = a new, unattached element `name` holding the text `value`; it lives
  // until this parser dies unless moved into another document. False, out
  // unchanged, for a refused name or text.
  bool createNodeWithNameAndValue(const std::string& name, const std::string& value, void*& out);
  // Appends a new element `name` with the text `value` as the last child of
  // the element `parent`; out (when given) = the new element. False, nothing
  // added, for a refused name or text or a parent that is not an element.
  bool addChildToNode(const std::string& name, const std::string& value, void* parent);
  bool addChildToNode(const std::string& name, const std::string& value, void* parent, void*& out);
  // The same for a text that comes from a peer and must reach the document:
  // what XML cannot hold is replaced by U+FFFD (ToXmlText) and the replacement
  // is logged at level 20, naming the element. False only when the element
  // cannot be added at all (a refused name, a null or non-element parent).
  bool addChildWithPeerText(const std::string& name, const std::string& text, void* parent);
  bool addChildWithPeerText(const std::string& name, const std::string& text, void* parent,
                            void*& out);
  // Detaches `node` from wherever it is (any parser's document) and appends it
  // as the last child of the element `parent`. False, nothing moved, when
  // either is null, parent is not an element or lies inside node, and past
  // the building bounds.
  bool addChildToNode(void* node, void* parent);
  // Sets the attribute name = value on the element `node`; an attribute of
  // that name gets the new value, and handles to its old text stay valid.
  // False, nothing changed, for a refused name or text.
  bool addAttributeToNode(void* node, const std::string& name, const std::string& value);
  // One addChildToNode(key, value, parent) per entry in key order; the result
  // of the last one. False, nothing added, for an empty map and for a map
  // with any key or value that would be refused: all entries go in or none.
  bool addMapToNode(void* parent, const std::map<std::string, std::string>& map);
  // Replaces the content of the first node selected by `value`, always as
  // text (markup in it is escaped when written): an element's or attribute's
  // children become one text node (old ones stay valid, detached); a text,
  // comment or processing instruction takes the value as its own. False,
  // nothing changed, when nothing is selected, for a refused text, and for a
  // value the node's kind cannot hold: "--", a final "-" or a carriage return
  // in a comment; "?>", a carriage return or a leading blank in a processing
  // instruction; a carriage return in a CDATA section; an xml:id value that
  // is not a name.
  bool setValueForXQuery(const std::string& query, const std::string& value);
  // Detaches the node from its parent; the node stays alive, unattached, while
  // the parser of its document lives. False, nothing changed, when the texts
  // on either side would join into one longer than kMaxXmlTextBytes.
  bool deleteNode(void* node);

 private:
  // The guard of the node operations: logs the operation's own line and
  // gives false without a document or without a node.
  bool usableNode(const void* node, const char* noDocumentLine, const char* nullNodeLine);
  bool parseInto(const std::string& bytes, bool lenient, std::string& error);
  // Result of one query: false on error (description in `error`).
  bool evaluate(const std::string& query, std::vector<_xmlNode*>& nodes, std::string& error);
  void* retainList(std::vector<_xmlNode*> nodes);
  // The element of the holding document under which this parser keeps the
  // nodes it created or detached; null when it cannot be made.
  _xmlNode* holdingRoot();
  // A new element of `doc` holding the text `value`, not linked anywhere;
  // null for a name or text XML cannot hold.
  static _xmlNode* newElement(_xmlDoc* doc, const std::string& name, const std::string& value);
  // Moves `node` (already unlinked) under `parent`, adopting it into the
  // parent's document.
  static void attach(_xmlNode* node, _xmlNode* parent);
  // False when taking `node` out of its place would join the texts on either
  // side into one longer than the parse takes.
  static bool leavingKeepsRunsInBounds(_xmlNode* node);
  // Detaches `node` into the holding document of the parser owning its
  // document.
  static bool detachToOwner(_xmlNode* node);
  // Makes one text node holding `value` the only child of the element or
  // attribute `node`, detaching the old children.
  static bool replaceChildrenWithText(_xmlNode* node, const std::string& value);

  void* logger = nullptr;
  // Node lists handed out; a deque keeps each list's address stable.
  std::deque<std::vector<_xmlNode*>> retainedObjects;
  _xmlDoc* document = nullptr;
  // Created-but-unattached and detached nodes live here until destruction.
  _xmlDoc* holdingDocument = nullptr;
};

}  // namespace BriselUtils

#endif  // TESSALY_UTILS_XML_PARSER_H_
