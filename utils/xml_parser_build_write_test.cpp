// Writing with XMLParser (xml_parser_build.cpp): texts and files, and
// documents built at random that must parse again with what went in.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "utils/xml_parser.h"
#include "utils/xml_parser_test_support.h"
#include "utils/xml_text.h"

namespace {

using namespace xml_parser_test;

// A document whose root element was detached or moved to another parser is
// a declaration alone, which does not parse: it is not written.
TEST_F(XMLParserTest, ADocumentWithoutItsRootIsNotWritten) {
  TempDir dir;
  const std::string path = dir.file("out.xml");
  XMLParser target;
  ASSERT_TRUE(target.initWithXMLString("<t/>"));
  void* targetRoot = nullptr;
  ASSERT_TRUE(target.getRootNode(targetRoot));
  for (const bool moved : {false, true}) {
    XMLParser source(log.asArg());
    ASSERT_TRUE(source.initWithXMLString("<a><b>1</b></a>"));
    void* root = nullptr;
    ASSERT_TRUE(source.getRootNode(root));
    ASSERT_TRUE(moved ? target.addChildToNode(root, targetRoot) : source.deleteNode(root));
    log.clear();
    std::string out = "kept";
    EXPECT_FALSE(source.getXMLString(out)) << moved;
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(lines(), (Lines{{20, "Error in getXMLString"}})) << moved;
    EXPECT_FALSE(source.writeXMLToFilePathInUTF8(path)) << moved;
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  std::string written;
  ASSERT_TRUE(target.getXMLString(written));
  EXPECT_NE(written.find("<t>\n  <a>"), std::string::npos) << written;
}

TEST_F(XMLParserTest, PrettyPrintedTextRoundTrips) {
  ASSERT_TRUE(
      load("<xmldata><link>a</link><group><item k=\"1\">x</item><empty/></group></xmldata>"));
  std::string text;
  ASSERT_TRUE(parser.getXMLString(text));
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xmldata>\n"
            "  <link>a</link>\n"
            "  <group>\n"
            "    <item k=\"1\">x</item>\n"
            "    <empty/>\n"
            "  </group>\n"
            "</xmldata>\n");
  XMLParser again;
  ASSERT_TRUE(again.initWithXMLString(text));
  std::string second;
  ASSERT_TRUE(again.getXMLString(second));
  EXPECT_EQ(second, text);
  std::string value;
  EXPECT_TRUE(again.stringValueForXQuery("//group", value));
  EXPECT_EQ(value, "x");
}

TEST_F(XMLParserTest, WritingToAFile) {
  TempDir dir;
  const std::string path = dir.file("out.xml");
  EXPECT_FALSE(parser.writeXMLToFilePathInUTF8(path));
  ASSERT_TRUE(load("<a><b>1</b></a>"));
  EXPECT_FALSE(parser.writeXMLToFilePathInUTF8(""));
  EXPECT_FALSE(std::filesystem::exists(path));
  WriteFileBytes(path, "previous");
  ASSERT_TRUE(parser.writeXMLToFilePathInUTF8(path));
  std::string expected;
  ASSERT_TRUE(parser.getXMLString(expected));
  EXPECT_EQ(ReadFileBytes(path), expected);
  EXPECT_FALSE(parser.writeXMLToFilePathInUTF8(dir.file("missing/out.xml")));
  EXPECT_TRUE(log.lines().empty());

  XMLParser fromFile;
  EXPECT_TRUE(fromFile.initWithXMLPath(path));
  EXPECT_TRUE(fromFile.nodeExistsXQuery("/a/b"));
}

TEST_F(XMLParserTest, DeclaredEncodingIsWrittenAsUTF8) {
  TempDir dir;
  WriteFileBytes(dir.file("declared.xml"),
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>");
  ASSERT_TRUE(parser.initWithXMLPath(dir.file("declared.xml")));
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("/a", value));
  EXPECT_EQ(value, "caf\xC3\xA9");
  ASSERT_TRUE(parser.writeXMLToFilePathInUTF8(dir.file("latin.xml")));
  EXPECT_EQ(ReadFileBytes(dir.file("latin.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xC3\xA9</a>\n");
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<xmlNodePtr>(root)->doc->encoding),
               "ISO-8859-1");

  XMLParser undeclared;
  ASSERT_TRUE(undeclared.initWithXMLString("<a>caf\xC3\xA9</a>"));
  ASSERT_TRUE(undeclared.writeXMLToFilePathInUTF8(dir.file("plain.xml")));
  EXPECT_EQ(ReadFileBytes(dir.file("plain.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xC3\xA9</a>\n");
  ASSERT_TRUE(undeclared.getRootNode(root));
  EXPECT_EQ(static_cast<xmlNodePtr>(root)->doc->encoding, nullptr);
}

// Every building operation, given random names and texts, either refuses and
// leaves the document as it was, or writes a document that parses again and
// gives back the names and texts it was given. Detaching or moving any node
// leaves a document that parses again, or none once the root is gone. Either
// way every handle taken before it still reads (the sanitizer build shows any
// that would not).
class RoundTrip {
 public:
  explicit RoundTrip(unsigned seed) : mRandom(seed) {}

  std::string piece() {
    static const std::vector<std::string> kPieces = {"a",
                                                     "Z",
                                                     "_",
                                                     "-",
                                                     ".",
                                                     "1",
                                                     "\xC3\xA9",
                                                     "\xE5\x90\x8D",
                                                     "\xF0\x9F\x98\x80",
                                                     " ",
                                                     "\t",
                                                     "\n",
                                                     "\r",
                                                     "<",
                                                     ">",
                                                     "&",
                                                     "\"",
                                                     "'",
                                                     "]]>",
                                                     "]]",
                                                     "--",
                                                     "?>",
                                                     "<!--",
                                                     "<?x",
                                                     "p:",
                                                     ":",
                                                     "xmlns",
                                                     "&amp;",
                                                     "\xC0\xAF",
                                                     "\xE0\x80\xAF",
                                                     "\xF0\x80\x80\xAF",
                                                     "\xED\xA0\x80",
                                                     "\xF4\x90\x80\x80",
                                                     "\xEF\xBF\xBE",
                                                     "\xE9",
                                                     "\xC3",
                                                     "\xFF",
                                                     "\x01",
                                                     "\x1F",
                                                     std::string(1, '\0'),
                                                     "\xEF\xBF\xBD"};
    return kPieces[pick(kPieces.size())];
  }
  std::string text(size_t most) {
    std::string out;
    for (size_t n = pick(most + 1); n > 0; --n) out += piece();
    return out;
  }
  size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(mRandom); }

 private:
  std::mt19937 mRandom;
};

// The written document; the empty text when the parser will not write it,
// which it may refuse only once the document has lost its root element.
std::string written(XMLParser& p) {
  std::string out;
  void* root = nullptr;
  EXPECT_TRUE(p.getRootNode(root));
  EXPECT_EQ(p.getXMLString(out), root != nullptr);
  return out;
}

TEST(XMLParserRoundTrip, WhatIsBuiltParsesAgainWithTheSameTexts) {
  const std::string base = "<r><t>x</t><e k=\"v\"/><!--c--><?p d?><c><![CDATA[y]]></c></r>";
  const char* const kTargets[] = {
      "/r/t",       "/r/t/text()", "/r/e/@k", "/r/comment()", "/r/processing-instruction()",
      "/r/c/text()"};
  // What a query on the written document must give back for each target.
  const char* const kReadBack[] = {
      "/r/t", "/r/t", "/r/e/@k", "/r/comment()", "/r/processing-instruction()", "/r/c"};
  RoundTrip random(424242);
  int accepted = 0;
  for (int i = 0; i < 4000; ++i) {
    XMLParser p;
    ASSERT_TRUE(p.initWithXMLString(base));
    void* root = nullptr;
    ASSERT_TRUE(p.getRootNode(root));
    void* element = p.getNodeForXQuery("/r/e");
    // Every node and attribute, and the children of each, held across the
    // operation: none may be freed by it.
    std::vector<void*> held;
    int count = 0;
    void* all = p.getNodeListForXQuery("//node() | //@*", &count);
    for (int n = 0; n < count; ++n) {
      void* node = p.getNodeAtIndexFromNodeList(all, n);
      held.push_back(node);
      int childCount = 0;
      void* kids = p.getChildrenNodeList(node, &childCount);
      for (int k = 0; k < childCount; ++k) held.push_back(p.getNodeAtIndexFromNodeList(kids, k));
    }
    const std::string before = written(p);
    const std::string name = random.text(3);
    const std::string value = random.text(5);
    const size_t operation = random.pick(8);
    bool ok = false;
    // Where the new text is read back, and the name it must carry.
    std::string query;
    std::string expectedName;
    std::string expectedValue = value;
    Map entries;
    switch (operation) {
      case 0:
        ok = p.addChildToNode(name, value, root);
        query = "/r/*[last()]";
        expectedName = name;
        break;
      case 1: {
        void* made = nullptr;
        ok = p.createNodeWithNameAndValue(name, value, made) && p.addChildToNode(made, root);
        query = "/r/*[last()]";
        expectedName = name;
        break;
      }
      case 2:
        ok = p.addAttributeToNode(element, name, value);
        query = "/r/e/@*[name()='" + name + "']";
        break;
      case 3:
        // Two entries: one refused entry must keep the other out as well.
        entries = Map{{name, value}, {random.text(3), random.text(5)}};
        ok = p.addMapToNode(root, entries);
        break;
      case 4:
        ok = p.addChildWithPeerText(name, value, root);
        query = "/r/*[last()]";
        expectedName = name;
        expectedValue = BriselUtils::ToXmlText(value);
        break;
      case 6:
        // Detaching or moving a held node leaves every handle readable.
        ok = p.deleteNode(held[random.pick(held.size())]);
        break;
      case 7:
        ok = p.addChildToNode(held[random.pick(held.size())], element);
        break;
      default: {
        const size_t target = random.pick(6);
        ok = p.setValueForXQuery(kTargets[target], value);
        query = kReadBack[target];
        break;
      }
    }
    const std::string after = written(p);
    for (void* node : held) {
      std::string text;
      EXPECT_TRUE(p.getXMLStringOfNode(node, text));
    }
    const std::string label =
        "operation " + std::to_string(operation) + " name [" + name + "] value [" + value + "]";
    if (!ok) {
      EXPECT_EQ(after, before) << label;
      continue;
    }
    ++accepted;
    if (after.empty()) continue;
    XMLParser again;
    ASSERT_TRUE(again.initWithXMLString(after)) << label << "\n" << after;
    if (operation >= 6) continue;
    if (operation == 3) {
      // Names made of the pieces never equal those of the base document.
      const Map children = again.getMapFromNode(again.getNodeForXQuery("/r"));
      for (const auto& [key, text] : entries) {
        const auto found = children.find(key);
        ASSERT_NE(found, children.end()) << label << " entry [" << key << "]\n" << after;
        EXPECT_EQ(found->second, text) << label << " entry [" << key << "]\n" << after;
      }
      continue;
    }
    std::string readBack;
    if (operation == 2 && name.find('\'') != std::string::npos) {
      readBack = again.getAttrsMapOfNode(again.getNodeForXQuery("/r/e"))[name];
    } else {
      EXPECT_TRUE(again.stringValueForXQuery(query, readBack)) << label << "\n" << after;
    }
    EXPECT_EQ(readBack, expectedValue) << label << "\n" << after;
    if (!expectedName.empty()) {
      std::string tag;
      EXPECT_TRUE(again.getNodeTag(again.getNodeForXQuery(query), tag)) << label;
      EXPECT_EQ(tag, expectedName) << label;
    }
  }
  // The pieces are chosen so that both outcomes occur often.
  EXPECT_GT(accepted, 400);
}

}  // namespace
