// The XML wrapper under a stream of operations on two parsers: parses (text
// and lenient file), queries, node moves between the parsers, deletes,
// attribute and value changes and serialisation. Node handles the wrapper
// hands out are kept and reused by later steps, so that moves and deletes
// meet handles of every kind. After every building operation that reports
// success, the document it changed must serialise to text that parses again.
//
// Steps (fields, see fuzz_input.h): an operation byte, a selector byte (its
// low bit picks the parser, the rest a kept node), a second selector (a
// second kept node), then the text; two-part texts are split at kPartSeparator.
//   S parse the text   P parse the text as a file, leniently   X reset the parser
//   Q keep the first node a query selects   L keep nodes of a query's list
//   K keep the children of a node   T keep the root   V query values
//   c create a node (name, value)   a add a child (name, value) under a node
//   m move the first node under the second   t set an attribute (name, value)
//   p add children from name=value pairs   s set a value (query, value)
//   d delete a node   w serialise and read back what a node holds
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_files.h"
#include "utils/xml_parser.h"

namespace {

using BriselUtils::XMLParser;
using fuzzing::byteOf;
using fuzzing::fail;
using fuzzing::FuzzInput;
using fuzzing::opcode;

constexpr char kPartSeparator = '\x1f';
constexpr size_t kMaxKeptNodes = 64;

std::pair<std::string, std::string> splitParts(const std::string& text) {
  const size_t at = text.find(kPartSeparator);
  if (at == std::string::npos) return {text, std::string()};
  return {text.substr(0, at), text.substr(at + 1)};
}

// Some parsed text must parse again strictly; `what` names the operation.
void checkReparses(const std::string& text, const char* what) {
  XMLParser again;
  if (!again.initWithXMLString(text)) {
    std::fprintf(stderr, "written text:\n%s\n", text.c_str());
    fail(what);
  }
}

class Session {
 public:
  Session() {
    for (auto& parser : mParsers) parser = std::make_unique<XMLParser>();
  }

  void step(const std::string& field) {
    const unsigned first = byteOf(field, 1);
    const unsigned second = byteOf(field, 2);
    const std::string text = field.size() > 3 ? field.substr(3) : std::string();
    XMLParser& parser = *mParsers[first & 1];
    void* node = kept(first >> 1);
    void* other = kept(second);
    const auto [name, value] = splitParts(text);
    switch (opcode(field)) {
      case 'S':
        if (parser.initWithXMLString(text) && text.find('\0') != std::string::npos) {
          fail("a text with a NUL byte before its end parsed as a document");
        }
        checkDocument(parser, "a document parsed strictly does not parse again");
        break;
      case 'P':
        parser.initWithXMLPath(fuzzing::writeScratchFile("document.xml", text));
        checkDocument(parser, "a document parsed leniently does not parse again");
        break;
      case 'X':
        // Handles of every parser may point into the parser's document.
        mKept.clear();
        mParsers[first & 1] = std::make_unique<XMLParser>();
        break;
      case 'Q':
        keep(parser.getNodeForXQuery(text));
        break;
      case 'L': {
        int count = 0;
        void* list = parser.getNodeListForXQuery(text, &count);
        if ((list == nullptr) != (count == 0)) fail("a query's node list and length disagree");
        keepFromList(parser, list, count, second);
        break;
      }
      case 'K': {
        int count = 0;
        void* list = parser.getChildrenNodeList(node, &count);
        keepFromList(parser, list, count, second);
        break;
      }
      case 'T': {
        void* root = nullptr;
        if (parser.getRootNode(root)) keep(root);
        break;
      }
      case 'V': {
        std::string out;
        std::vector<std::string> values;
        int count = 0;
        parser.nodeExistsXQuery(text);
        parser.stringValueForXQuery(text, out);
        parser.stringValueListForXQuery(text, values, &count);
        if (count != static_cast<int>(values.size())) fail("value list count differs from it");
        break;
      }
      case 'c': {
        void* created = nullptr;
        if (parser.createNodeWithNameAndValue(name, value, created)) {
          if (created == nullptr) fail("a created node came back null");
          std::string written;
          if (parser.getXMLStringOfNode(created, written)) {
            checkReparses(written, "a created node does not parse again");
          }
          keep(created);
        }
        break;
      }
      case 'a': {
        void* added = nullptr;
        if (parser.addChildToNode(name, value, node, added)) {
          keep(added);
          checkAll("a document with an added child does not parse again");
        }
        break;
      }
      case 'm':
        if (parser.addChildToNode(node, other)) {
          checkAll("a document a node was moved into does not parse again");
        }
        break;
      case 't':
        if (parser.addAttributeToNode(node, name, value)) {
          checkAll("a document with a new attribute does not parse again");
        }
        break;
      case 'p': {
        std::map<std::string, std::string> entries;
        for (const std::string& pair : splitAll(text)) {
          const size_t at = pair.find('=');
          entries[pair.substr(0, at)] = at == std::string::npos ? "" : pair.substr(at + 1);
        }
        if (parser.addMapToNode(node, entries)) {
          checkAll("a document with added children does not parse again");
        }
        break;
      }
      case 's':
        if (parser.setValueForXQuery(name, value)) {
          checkAll("a document with a value set does not parse again");
        }
        break;
      case 'd':
        parser.deleteNode(node);
        checkAll("a document a node was deleted from does not parse again");
        break;
      case 'w':
        readBack(parser, node);
        break;
      default:
        break;
    }
  }

  // Every document the session holds must still serialise and parse.
  void checkAll(const char* what) {
    for (auto& parser : mParsers) checkDocument(*parser, what);
  }

 private:
  // A document whose root was deleted holds no element, and its text is no
  // document; every other must parse again.
  static void checkDocument(XMLParser& parser, const char* what) {
    void* root = nullptr;
    std::string written;
    if (parser.getRootNode(root) && root != nullptr && parser.getXMLString(written)) {
      checkReparses(written, what);
    }
  }

  static std::vector<std::string> splitAll(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(kPartSeparator, start);
      if (end == std::string::npos) end = text.size();
      parts.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return parts;
  }

  void* kept(unsigned index) const {
    // One index past the kept nodes stands for the null handle.
    const size_t at = index % (mKept.size() + 1);
    return at < mKept.size() ? mKept[at] : nullptr;
  }

  void keep(void* node) {
    if (node == nullptr) return;
    if (mKept.size() < kMaxKeptNodes) {
      mKept.push_back(node);
    } else {
      mKept[mNextSlot++ % kMaxKeptNodes] = node;
    }
  }

  void keepFromList(XMLParser& parser, void* list, int count, unsigned index) {
    if (count < 0) fail("a node list with a negative length");
    parser.getNodeAtIndexFromNodeList(list, count);
    parser.getNodeAtIndexFromNodeList(list, -1);
    if (count == 0) return;
    const int at = static_cast<int>(index % static_cast<unsigned>(count));
    void* node = parser.getNodeAtIndexFromNodeList(list, at);
    // A parser without a document refuses every node operation, also on the
    // list it made of another parser's node.
    if (node == nullptr && parser.isInitialized()) fail("a node inside a list came back null");
    std::string value;
    parser.getNodeValueAtIndexFromNodeList(list, at, value);
    keep(node);
    keep(parser.getNodeAtIndexFromNodeList(list, count - 1));
  }

  static void readBack(XMLParser& parser, void* node) {
    checkDocument(parser, "a written document does not parse again");
    std::string text;
    parser.getXMLStringOfNode(node, text);
    parser.getNodeXMLString(node, text);
    parser.getNodeFirstChildString(node, text);
    parser.getNodeTag(node, text);
    parser.getMapFromNode(node);
    parser.getMapOfNode(node);
    parser.getAttrsMapOfNode(node);
    void* root = nullptr;
    if (parser.getRootNode(root) && root != nullptr) {
      const std::string path = fuzzing::scratchFolder() + "/written.xml";
      if (parser.writeXMLToFilePathInUTF8(path)) {
        XMLParser again;
        if (!again.initWithXMLPath(path)) fail("a document written to a file does not read back");
      }
    }
  }

  std::unique_ptr<XMLParser> mParsers[2];
  std::vector<void*> mKept;
  size_t mNextSlot = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  Session session;
  while (!input.done()) session.step(input.field());
  session.checkAll("a document does not parse again at the end");
  return 0;
}
