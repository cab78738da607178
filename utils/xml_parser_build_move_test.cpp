// Moving and deleting nodes with XMLParser (xml_parser_build.cpp): handles
// that outlive their parser or document, and names kept across namespaces.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "utils/xml_parser.h"
#include "utils/xml_parser_test_support.h"

namespace {

using namespace xml_parser_test;

// Moves, detaches and deletes nodes, then goes on reading them through handles taken beforehand.
// Both lifetimes are covered: the parser a node came from is destroyed first, or the parser it
// moved to is. The last two tests run tables of cases, write the changed document and parse it
// again, because a tree in memory can give the right names while its text lacks the namespace
// declarations behind them.
TEST_F(XMLParserTest, MovedNodeSurvivesItsSourceParser) {
  ASSERT_TRUE(load("<request/>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  void* movedRoot = nullptr;
  void* movedChild = nullptr;
  void* list = nullptr;
  {
    // A scope of its own destroys source before the checks below, while the nodes it gave away
    // live on in parser.
    auto source = std::make_unique<XMLParser>();
    ASSERT_TRUE(source->initWithXMLString(
        "<payload xmlns:p=\"urn:p\" xml:id=\"i1\"><p:item>1</p:item><x>2</x></payload>"));
    int count = 0;
    list = source->getNodeListForXQuery("//x", &count);
    ASSERT_TRUE(source->getRootNode(movedRoot));
    // Taken before its ancestor moves and read again once source is gone, so the move has to keep
    // this very node alive and not a copy of it.
    movedChild = source->getNodeAtIndexFromNodeList(list, 0);
    EXPECT_TRUE(parser.addChildToNode(movedRoot, root));
    void* created = nullptr;
    ASSERT_TRUE(source->createNodeWithNameAndValue("made", "m", created));
    EXPECT_TRUE(parser.addChildToNode(created, root));
    void* empty = nullptr;
    // A document that has lost its root still answers true and hands back null, so a caller has to
    // test the pointer and not just the result.
    EXPECT_TRUE(source->getRootNode(empty));
    EXPECT_EQ(empty, nullptr);
  }
  EXPECT_EQ(xmlOf(root),
            "<request><payload xmlns:p=\"urn:p\" xml:id=\"i1\"><p:item>1</p:item><x>2</x>"
            "</payload><made>m</made></request>");
  std::string tag;
  EXPECT_TRUE(parser.getNodeTag(movedChild, tag));
  EXPECT_EQ(tag, "x");
  EXPECT_TRUE(parser.getNodeTag(parser.getNodeForXQuery("//payload/*[1]"), tag));
  EXPECT_EQ(tag, "p:item");
  std::string text;
  EXPECT_TRUE(parser.getXMLString(text));
  XMLParser reparsed;
  EXPECT_TRUE(reparsed.initWithXMLString(text));
}

// Here the node's first document outlives the one it moved to. The node is detached from target
// before target goes, so at the end of the scope it belongs to no tree.
TEST_F(XMLParserTest, NodeMovedIntoADocumentThatDiesFirst) {
  ASSERT_TRUE(load("<a xmlns:q=\"urn:q\"><q:b>1</q:b></a>"));
  void* b = parser.getNodeForXQuery("//a/*");
  {
    XMLParser target;
    ASSERT_TRUE(target.initWithXMLString("<t/>"));
    void* troot = nullptr;
    ASSERT_TRUE(target.getRootNode(troot));
    EXPECT_TRUE(target.addChildToNode(b, troot));
    EXPECT_TRUE(target.deleteNode(b));
    std::string out;
    EXPECT_TRUE(target.getXMLStringOfNode(troot, out));
    EXPECT_EQ(out, "<t/>");
  }
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  EXPECT_EQ(xmlOf(root), "<a xmlns:q=\"urn:q\"/>");
}

TEST_F(XMLParserTest, DeletedNodesStayUsable) {
  ASSERT_TRUE(load("<a>x<b>1</b>y<c/></a>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  std::vector<xmlNodePtr> kids = children(root);
  // The text x, the element b, the text y and the element c: the indices below rely on this order.
  ASSERT_EQ(kids.size(), 4u);
  // Adjacent detached texts must not be merged (and freed) by the library.
  for (xmlNodePtr kid : kids) EXPECT_TRUE(parser.deleteNode(kid));
  EXPECT_EQ(xmlOf(root), "<a/>");
  EXPECT_EQ(xmlOf(kids[0]), "x");
  EXPECT_EQ(xmlOf(kids[1]), "<b>1</b>");
  EXPECT_EQ(xmlOf(kids[2]), "y");
  EXPECT_TRUE(parser.addChildToNode(kids[1], root));
  EXPECT_EQ(xmlOf(root), "<a><b>1</b></a>");
  EXPECT_TRUE(parser.deleteNode(root));
  // Starts as a non-null pointer, so that the check below proves that getRootNode overwrites it.
  void* none = &root;
  EXPECT_TRUE(parser.getRootNode(none));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(parser.nodeExistsXQuery("//b"));
  EXPECT_FALSE(parser.deleteNode(parser.getNodeForXQuery("/")));
}

// An element without a namespace placed below one in a default namespace is
// written so that it parses again without a namespace: it still answers to
// its name, and a namespaced element keeps its own.
TEST_F(XMLParserTest, ElementsWithoutANamespaceStayOutOfADefaultOne) {
  struct Case {
    const char* label;
    std::function<bool(XMLParser& p, void* parent)> place;
    const char* query;  // what must select the placed element after a new parse
  };
  const std::vector<Case> cases = {
      {"added by name",
       [](XMLParser& p, void* parent) { return p.addChildToNode("c", "v", parent); }, "/*/*[1]/c"},
      {"created, then moved in",
       [](XMLParser& p, void* parent) {
         void* created = nullptr;
         return p.createNodeWithNameAndValue("c", "v", created) &&
                p.addChildToNode(created, parent);
       },
       "/*/*[1]/c"},
      {"moved in from the same document",
       [](XMLParser& p, void* parent) {
         return p.addChildToNode(p.getNodeForXQuery("//o/c"), parent);
       },
       "/*/*[1]/c"},
      {"moved in from another parser, below a namespaced element",
       [](XMLParser& p, void* parent) {
         // This parser is destroyed when the lambda returns, so the moved element must not depend
         // on it when p is written.
         XMLParser other;
         void* root = nullptr;
         return other.initWithXMLString("<q:w xmlns:q=\"urn:q\"><c>v</c></q:w>") &&
                other.getRootNode(root) && p.addChildToNode(root, parent);
       },
       "/*/*[1]/*/c"},
  };
  for (const Case& c : cases) {
    XMLParser p;
    // The root puts e in urn:d, while o leaves that namespace again with an empty declaration. Its
    // c therefore has none, and the query //o/c finds it by plain names.
    ASSERT_TRUE(p.initWithXMLString("<r xmlns=\"urn:d\"><e/><o xmlns=\"\"><c>v</c></o></r>"))
        << c.label;
    void* root = nullptr;
    ASSERT_TRUE(p.getRootNode(root)) << c.label;
    int count = 0;
    // Fetched by position, because a plain name in a query matches only elements without a
    // namespace and e is in urn:d.
    void* parent = p.getNodeAtIndexFromNodeList(p.getChildrenNodeList(root, &count), 0);
    ASSERT_TRUE(c.place(p, parent)) << c.label;
    std::string written;
    ASSERT_TRUE(p.getXMLString(written)) << c.label;
    XMLParser again;
    ASSERT_TRUE(again.initWithXMLString(written)) << c.label;
    std::string value;
    // The wildcards step over the namespaced ancestors, but the final c matches only if the
    // written text keeps it out of urn:d.
    EXPECT_TRUE(again.stringValueForXQuery(c.query, value)) << c.label << ": " << written;
    EXPECT_EQ(value, "v") << c.label;
    EXPECT_FALSE(again.nodeExistsXQuery("/r")) << c.label << ": " << written;
  }
}

// A namespaced element moved to where its namespace is not declared keeps
// its name, within its document as into another: the declaration it needs
// comes with it.
TEST_F(XMLParserTest, AMovedNamespacedElementKeepsItsName) {
  const struct {
    const char* label;
    const char* document;
    const char* tag;
  } cases[] = {
      {"default namespace", "<r><x xmlns=\"urn:u\"><e a=\"1\"><f/></e></x><y/></r>", "e"},
      {"prefix bound to another namespace at the target",
       "<r><x xmlns:p=\"urn:u\"><p:e p:a=\"1\"/></x><y xmlns:p=\"urn:v\"/></r>", "p:e"},
      {"prefix unbound at the target", "<r><x xmlns:p=\"urn:u\"><p:e/></x><y/></r>", "p:e"},
  };
  for (const auto& c : cases) {
    for (const bool sameDocument : {true, false}) {
      XMLParser p;
      ASSERT_TRUE(p.initWithXMLString(c.document)) << c.label;
      // Locals are destroyed in reverse order, so other goes before p, even when it holds the
      // element that came from p.
      XMLParser other;
      ASSERT_TRUE(other.initWithXMLString("<r><y/></r>")) << c.label;
      XMLParser& target = sameDocument ? p : other;
      void* element = p.getNodeForXQuery("/r/*[1]/*");
      // The target y has no namespace itself, so the plain path finds it. In the second case
      // within one document it binds p to urn:v, a conflict the move has to settle without
      // renaming p:e.
      ASSERT_TRUE(target.addChildToNode(element, target.getNodeForXQuery("/r/y"))) << c.label;
      std::string tag;
      EXPECT_TRUE(target.getNodeTag(element, tag)) << c.label;
      EXPECT_EQ(tag, c.tag) << c.label << " " << sameDocument;
      std::string written;
      ASSERT_TRUE(target.getXMLString(written)) << c.label;
      XMLParser again;
      ASSERT_TRUE(again.initWithXMLString(written)) << c.label;
      EXPECT_TRUE(again.getNodeTag(again.getNodeForXQuery("/r/y/*"), tag)) << c.label;
      EXPECT_EQ(tag, c.tag) << c.label << " " << sameDocument << ": " << written;
    }
  }
}

}  // namespace
