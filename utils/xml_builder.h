// The one builder of documents that leave the library: a document goes out
// whole or not at all. An append of the builder's own text that the wrapper
// refuses (a text or name XML cannot hold) makes the whole document fail:
// later appends are skipped and no text is given. A peer's text, which the
// receiver is to get in any case, is written with what XML cannot hold
// replaced and the replacement logged (XMLParser::addChildWithPeerText).
#ifndef TESSALY_UTILS_XML_BUILDER_H_
#define TESSALY_UTILS_XML_BUILDER_H_

#include <string>
#include <vector>

#include "utils/xml_parser.h"

namespace BriselUtils {

// Whose text a child carries: the library's own (a request field, which must
// be written as it is) or a peer's that the receiver is to get in any case.
enum class TextSource { own, peer };

class XmlBuilder {
 public:
  // `rootLiteral` is the empty root element, e.g. "<data/>"; the wrapper's
  // lines go to `logger` (see XMLParser).
  explicit XmlBuilder(const char* rootLiteral, void* logger = nullptr);

  XmlBuilder(const XmlBuilder&) = delete;
  XmlBuilder& operator=(const XmlBuilder&) = delete;

  // False once the document could not be made or an append was refused.
  bool ok() const { return mRoot != nullptr && mComplete; }
  void* root() const { return mRoot; }

  // Appends <name>text</name> as the last child of `parent` (the root when
  // null) and returns it; null, and the document failed, when refused.
  void* add(const std::string& name, const std::string& text, void* parent = nullptr);
  // The same for a peer's text: repaired where XML cannot hold it. Null, and
  // the document failed, only for a refused name.
  void* addPeerText(const std::string& name, const std::string& text, void* parent = nullptr);
  // add or addPeerText, as `source` says.
  void* append(const std::string& name, const std::string& text, void* parent, TextSource source);
  // Sets the attribute name = value on `element`; a refusal fails the document.
  void setAttribute(void* element, const std::string& name, const std::string& value);
  // Moves `node` (of this or another parser) under `parent` (the root when
  // null); a null node or a refused move fails the document.
  void attach(void* node, void* parent = nullptr);

  // Moves the root element of the document `xml` under `parent` (the root
  // when null): an optional part. When `xml` is not a document the wrapper
  // logs its parse error, "Error in getRootNode" and the refused move, and the
  // result is false with nothing changed and the document still whole.
  bool addRootOf(const std::string& xml, void* parent = nullptr);

  // out = the whole document; false, out unchanged, unless ok().
  bool text(std::string& out);
  // The whole document, or the empty text unless ok().
  std::string text();

 private:
  // Records the outcome of one append; false once the document has failed.
  bool took(bool appended);

  void* mLogger;
  XMLParser mParser;
  void* mRoot = nullptr;
  bool mComplete = true;
};

// One child element: its name and its text.
struct XmlChild {
  const char* name;
  std::string text;
  TextSource source = TextSource::own;
};

using XmlChildren = std::vector<XmlChild>;

// Writes the document made from `root` (a literal such as "<q7prefs/>") with
// one text child per entry, in order, into `xml`, through XmlBuilder. False,
// `xml` unchanged, when the document cannot be made or an own text cannot be
// written: a document is never sent with a child missing.
bool BuildRequestXml(const char* root, const XmlChildren& children, std::string& xml);

}  // namespace BriselUtils

#endif  // TESSALY_UTILS_XML_BUILDER_H_
