#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "utils/xml_parser.h"
#include "utils/xml_parser_test_support.h"
#include "utils/xml_text.h"

namespace {

using namespace xml_parser_test;

TEST_F(XMLParserTest, BuildingADocument) {
  ASSERT_TRUE(load("<xmldata/>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  void* child = nullptr;
  EXPECT_TRUE(parser.addChildToNode("child", "a<b & \"c\"", root, child));
  EXPECT_TRUE(parser.addAttributeToNode(child, "kind", "x&y"));
  EXPECT_TRUE(parser.addChildToNode("plain", "", root));
  EXPECT_TRUE(parser.addMapToNode(root, Map{{"z", "26"}, {"m", "13"}}));
  void* loose = nullptr;
  EXPECT_TRUE(parser.createNodeWithNameAndValue("loose", "é", loose));
  EXPECT_TRUE(parser.addChildToNode(loose, child));
  EXPECT_EQ(xmlOf(root),
            "<xmldata><child kind=\"x&amp;y\">a&lt;b &amp; \"c\"<loose>é</loose></child>"
            "<plain/><m>13</m><z>26</z></xmldata>");
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("//child", value));
  EXPECT_EQ(value, "a<b & \"c\"é");
  EXPECT_FALSE(parser.addMapToNode(root, Map{}));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(XMLParserTest, BuildingRefusesWhatWouldCorruptTheDocument) {
  ASSERT_TRUE(load("<a><b>t</b></a>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  void* b = parser.getNodeForXQuery("//b");
  void* out = nullptr;
  EXPECT_FALSE(parser.createNodeWithNameAndValue("", "v", out));
  EXPECT_FALSE(parser.addChildToNode("bad name", "v", root));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(lines(), (Lines{{20, "Error in createNodeWithNameAndValue, XML Not initialized."},
                            {20, "Error in createNodeWithNameAndValue, XML Not initialized."},
                            {20, "createNodeWithNameAndValue fails inside addChildToNode!"}}));
  // A node cannot move under itself or its descendants; text has no children.
  EXPECT_FALSE(parser.addChildToNode(root, b));
  EXPECT_FALSE(parser.addChildToNode(root, root));
  EXPECT_FALSE(parser.addChildToNode("n", "v", parser.getNodeForXQuery("//b/text()")));
  EXPECT_FALSE(parser.addAttributeToNode(b, "1x", "v"));
  EXPECT_EQ(xmlOf(root), "<a><b>t</b></a>");
}

TEST_F(XMLParserTest, TextsThatXmlCannotHoldAreRefused) {
  ASSERT_TRUE(load("<a><b>t</b></a>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  const std::string refused[] = {
      "a\x01b",   "\xff\xfe",     "cut \xc3",         std::string("nul\0in", 6), "\xed\xa0\x80",
      "\xc0\xaf", "\xe0\x80\xaf", "\xf0\x80\x80\xaf", "\xf4\x90\x80\x80",        "\xef\xbf\xbe"};
  for (const std::string& text : refused) {
    void* created = nullptr;
    EXPECT_FALSE(parser.createNodeWithNameAndValue("c", text, created)) << text;
    EXPECT_FALSE(parser.addChildToNode("c", text, root)) << text;
    EXPECT_FALSE(parser.addAttributeToNode(root, "attr", text)) << text;
    EXPECT_FALSE(parser.setValueForXQuery("//b", text)) << text;
    EXPECT_FALSE(parser.setValueForXQuery("//b/text()", text)) << text;
  }
  EXPECT_EQ(xmlOf(root), "<a><b>t</b></a>");
  EXPECT_TRUE(parser.addChildToNode("c", "tab\tline\n\xc3\xa9 \xf0\x9f\x98\x80", root));
  std::string written;
  ASSERT_TRUE(parser.getXMLString(written));
  BriselUtils::XMLParser again;
  EXPECT_TRUE(again.initWithXMLString(written)) << written;
}

TEST_F(XMLParserTest, MovedNodeSurvivesItsSourceParser) {
  ASSERT_TRUE(load("<request/>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  void* movedRoot = nullptr;
  void* movedChild = nullptr;
  void* list = nullptr;
  {
    auto source = std::make_unique<XMLParser>();
    ASSERT_TRUE(source->initWithXMLString(
        "<payload xmlns:p=\"urn:p\" xml:id=\"i1\"><p:item>1</p:item><x>2</x></payload>"));
    int count = 0;
    list = source->getNodeListForXQuery("//x", &count);
    ASSERT_TRUE(source->getRootNode(movedRoot));
    movedChild = source->getNodeAtIndexFromNodeList(list, 0);
    EXPECT_TRUE(parser.addChildToNode(movedRoot, root));
    void* created = nullptr;
    ASSERT_TRUE(source->createNodeWithNameAndValue("made", "m", created));
    EXPECT_TRUE(parser.addChildToNode(created, root));
    void* empty = nullptr;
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
  void* none = &root;
  EXPECT_TRUE(parser.getRootNode(none));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(parser.nodeExistsXQuery("//b"));
  EXPECT_FALSE(parser.deleteNode(parser.getNodeForXQuery("/")));
}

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

TEST_F(XMLParserTest, SetValueReplacesChildren) {
  ASSERT_TRUE(load("<a><b>old<c>1</c></b><d k=\"1\"/></a>"));
  void* c = parser.getNodeForXQuery("//c");
  EXPECT_TRUE(parser.setValueForXQuery("//b", "1 < 2"));
  int count = 0;
  parser.getChildrenNodeList(parser.getNodeForXQuery("//b"), &count);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(parser.setValueForXQuery("//d/@k", "&v"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  EXPECT_EQ(xmlOf(root), "<a><b>1 &lt; 2</b><d k=\"&amp;v\"/></a>");
  EXPECT_EQ(xmlOf(c), "<c>1</c>");
  EXPECT_TRUE(log.lines().empty());

  EXPECT_FALSE(parser.setValueForXQuery("", "v"));
  EXPECT_FALSE(parser.setValueForXQuery("//none", "v"));
  EXPECT_EQ(lines(), (Lines{{40, "setValueForXQuery...invalid arguments"},
                            {20, "Node count < 0 in getNodeForXQuery for query - //none"},
                            {40, "setValueForXQuery...no node for XQuery"}}));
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
  writeFile(path, "previous");
  ASSERT_TRUE(parser.writeXMLToFilePathInUTF8(path));
  std::string expected;
  ASSERT_TRUE(parser.getXMLString(expected));
  EXPECT_EQ(readFile(path), expected);
  EXPECT_FALSE(parser.writeXMLToFilePathInUTF8(dir.file("missing/out.xml")));
  EXPECT_TRUE(log.lines().empty());

  XMLParser fromFile;
  EXPECT_TRUE(fromFile.initWithXMLPath(path));
  EXPECT_TRUE(fromFile.nodeExistsXQuery("/a/b"));
}

TEST_F(XMLParserTest, DeclaredEncodingIsWrittenAsUTF8) {
  TempDir dir;
  writeFile(dir.file("declared.xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>");
  ASSERT_TRUE(parser.initWithXMLPath(dir.file("declared.xml")));
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("/a", value));
  EXPECT_EQ(value, "caf\xC3\xA9");
  ASSERT_TRUE(parser.writeXMLToFilePathInUTF8(dir.file("latin.xml")));
  EXPECT_EQ(readFile(dir.file("latin.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xC3\xA9</a>\n");
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<xmlNodePtr>(root)->doc->encoding),
               "ISO-8859-1");

  XMLParser undeclared;
  ASSERT_TRUE(undeclared.initWithXMLString("<a>caf\xC3\xA9</a>"));
  ASSERT_TRUE(undeclared.writeXMLToFilePathInUTF8(dir.file("plain.xml")));
  EXPECT_EQ(readFile(dir.file("plain.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xC3\xA9</a>\n");
  ASSERT_TRUE(undeclared.getRootNode(root));
  EXPECT_EQ(static_cast<xmlNodePtr>(root)->doc->encoding, nullptr);
}

// A map goes in whole or not at all, whichever entry is refused: before, the
// entries ahead of a refused one stayed in the document, and a refused entry
// ahead of an accepted last one was not even reported.
TEST_F(XMLParserTest, AMapWithARefusedEntryAddsNothing) {
  ASSERT_TRUE(load("<a><b>t</b></a>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  const Map refused[] = {
      {{"a", "1"}, {"b", "caf\xE9"}},
      {{"a", "\xC0\xAF"}, {"b", "2"}},
      {{"a", "1"}, {"p:b", "2"}, {"z", "3"}},
      {{"a", "1"}, {"b", std::string("x\0y", 3)}},
  };
  for (const Map& map : refused) {
    log.clear();
    EXPECT_FALSE(parser.addMapToNode(root, map));
    EXPECT_EQ(xmlOf(root), "<a><b>t</b></a>");
    // The lines are those of the one refused addition.
    EXPECT_EQ(lines(), (Lines{{20, "Error in createNodeWithNameAndValue, XML Not initialized."},
                              {20, "createNodeWithNameAndValue fails inside addChildToNode!"}}));
  }
}

TEST_F(XMLParserTest, NamesThatNamespacesCannotHoldAreRefused) {
  ASSERT_TRUE(load("<a><b>t</b></a>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  const std::string refused[] = {"p:e",      ":e", "e:", "xmlns",   "xmlns:p",
                                 "xml:lang", "1e", "",   "\xC0\xAF"};
  for (const std::string& name : refused) {
    void* created = nullptr;
    EXPECT_FALSE(parser.createNodeWithNameAndValue(name, "v", created)) << name;
    EXPECT_FALSE(parser.addChildToNode(name, "v", root)) << name;
    EXPECT_FALSE(parser.addAttributeToNode(root, name, "urn:x")) << name;
    EXPECT_FALSE(parser.addMapToNode(root, Map{{name, "v"}})) << name;
  }
  EXPECT_EQ(xmlOf(root), "<a><b>t</b></a>");
  // A default namespace declared through an attribute would move every
  // element out of reach of the queries.
  EXPECT_TRUE(parser.nodeExistsXQuery("/a/b"));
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
         XMLParser other;
         void* root = nullptr;
         return other.initWithXMLString("<q:w xmlns:q=\"urn:q\"><c>v</c></q:w>") &&
                other.getRootNode(root) && p.addChildToNode(root, parent);
       },
       "/*/*[1]/*/c"},
  };
  for (const Case& c : cases) {
    XMLParser p;
    ASSERT_TRUE(p.initWithXMLString("<r xmlns=\"urn:d\"><e/><o xmlns=\"\"><c>v</c></o></r>"))
        << c.label;
    void* root = nullptr;
    ASSERT_TRUE(p.getRootNode(root)) << c.label;
    int count = 0;
    void* parent = p.getNodeAtIndexFromNodeList(p.getChildrenNodeList(root, &count), 0);
    ASSERT_TRUE(c.place(p, parent)) << c.label;
    std::string written;
    ASSERT_TRUE(p.getXMLString(written)) << c.label;
    XMLParser again;
    ASSERT_TRUE(again.initWithXMLString(written)) << c.label;
    std::string value;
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
      XMLParser other;
      ASSERT_TRUE(other.initWithXMLString("<r><y/></r>")) << c.label;
      XMLParser& target = sameDocument ? p : other;
      void* element = p.getNodeForXQuery("/r/*[1]/*");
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

// Handles to the text of an attribute stay valid when the attribute gets a
// new value, whichever operation gives it.
TEST_F(XMLParserTest, AttributeTextHandlesOutliveANewValue) {
  struct Case {
    const char* name;
    std::function<bool(XMLParser&, void* element)> assign;
  };
  const std::vector<Case> cases = {
      {"setValueForXQuery",
       [](XMLParser& p, void*) { return p.setValueForXQuery("//e/@k", "new"); }},
      {"addAttributeToNode",
       [](XMLParser& p, void* e) { return p.addAttributeToNode(e, "k", "new"); }},
  };
  for (const Case& c : cases) {
    XMLParser p;
    ASSERT_TRUE(p.initWithXMLString("<a><e k=\"old\" m=\"1\">x</e></a>")) << c.name;
    void* element = p.getNodeForXQuery("//e");
    void* attribute = p.getNodeForXQuery("//e/@k");
    int count = 0;
    void* list = p.getChildrenNodeList(attribute, &count);
    ASSERT_EQ(count, 1) << c.name;
    void* oldText = p.getNodeAtIndexFromNodeList(list, 0);
    EXPECT_TRUE(c.assign(p, element)) << c.name;
    std::string out;
    EXPECT_TRUE(p.getXMLStringOfNode(oldText, out)) << c.name;
    EXPECT_EQ(out, "old") << c.name;
    EXPECT_TRUE(p.getXMLStringOfNode(element, out)) << c.name;
    EXPECT_EQ(out, "<e k=\"new\" m=\"1\">x</e>") << c.name;
    EXPECT_TRUE(p.stringValueForXQuery("//e/@k", out)) << c.name;
    EXPECT_EQ(out, "new") << c.name;
    EXPECT_TRUE(p.getXMLStringOfNode(attribute, out)) << c.name;
    EXPECT_EQ(out, " k=\"new\"") << c.name;
  }
}

TEST_F(XMLParserTest, AnIdentifierAttributeKeepsAnsweringToItsNewValue) {
  ASSERT_TRUE(load("<a><e xml:id=\"one\">x</e></a>"));
  EXPECT_TRUE(parser.setValueForXQuery("//e/@xml:id", "two"));
  EXPECT_FALSE(parser.nodeExistsXQuery("id('one')"));
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("id('two')", value));
  EXPECT_EQ(value, "x");
}

// Taking the text out of an identifier attribute changes its value as a new
// value does: the old one no longer answers, also once the element has moved
// to a parser that is gone.
TEST_F(XMLParserTest, AnIdentifierAttributeWhoseTextIsTakenOutNoLongerAnswers) {
  struct Case {
    const char* name;
    std::function<bool(XMLParser&, void* text)> takeOut;
  };
  const std::vector<Case> cases = {
      {"deleteNode", [](XMLParser& p, void* text) { return p.deleteNode(text); }},
      {"moved to an element",
       [](XMLParser& p, void* text) { return p.addChildToNode(text, p.getNodeForXQuery("//f")); }},
  };
  for (const Case& c : cases) {
    XMLParser p;
    ASSERT_TRUE(p.initWithXMLString("<a><e xml:id=\"one\">x</e><f/></a>")) << c.name;
    int count = 0;
    void* list = p.getChildrenNodeList(p.getNodeForXQuery("//e/@xml:id"), &count);
    ASSERT_EQ(count, 1) << c.name;
    ASSERT_TRUE(c.takeOut(p, p.getNodeAtIndexFromNodeList(list, 0))) << c.name;
    EXPECT_FALSE(p.nodeExistsXQuery("id('one')")) << c.name;
    {
      XMLParser other;
      ASSERT_TRUE(other.initWithXMLString("<t/>")) << c.name;
      void* otherRoot = nullptr;
      ASSERT_TRUE(other.getRootNode(otherRoot)) << c.name;
      ASSERT_TRUE(other.addChildToNode(p.getNodeForXQuery("//e"), otherRoot)) << c.name;
    }
    EXPECT_FALSE(p.nodeExistsXQuery("id('one')")) << c.name;
    EXPECT_TRUE(p.nodeExistsXQuery("//f")) << c.name;
  }
}

// The value is always text: what would be markup in it is escaped, and what a
// node of that kind cannot hold is refused with nothing changed.
TEST_F(XMLParserTest, SetValueOnEveryKindOfNodeKeepsMarkupOut) {
  const std::string document =
      "<r xml:id=\"i\"><t>x</t><e k=\"v\"/><!--c--><?p d?><c><![CDATA[y]]></c></r>";
  struct Case {
    const char* query;
    std::string value;
    bool accepted;
    const char* written;  // the root's XML text afterwards
  };
  const std::vector<Case> cases = {
      {"/r/t/text()", "</t><injected/>", true,
       "<r xml:id=\"i\"><t>&lt;/t&gt;&lt;injected/&gt;</t><e k=\"v\"/><!--c--><?p "
       "d?><c><![CDATA[y]]></c></r>"},
      {"/r/e/@k", "\"/><injected/>", true,
       "<r xml:id=\"i\"><t>x</t><e k=\"&quot;/&gt;&lt;injected/&gt;\"/><!--c--><?p "
       "d?><c><![CDATA[y]]></c></r>"},
      {"/r/comment()", "x--><injected/><!--", false, nullptr},
      {"/r/comment()", "ends in -", false, nullptr},
      {"/r/comment()", "line\rend", false, nullptr},
      {"/r/comment()", "a - b <injected/>", true,
       "<r xml:id=\"i\"><t>x</t><e k=\"v\"/><!--a - b <injected/>--><?p "
       "d?><c><![CDATA[y]]></c></r>"},
      {"/r/processing-instruction()", "x?><injected/><?p", false, nullptr},
      {"/r/processing-instruction()", " leading blank", false, nullptr},
      {"/r/processing-instruction()", "a > b", true,
       "<r xml:id=\"i\"><t>x</t><e k=\"v\"/><!--c--><?p a > b?><c><![CDATA[y]]></c></r>"},
      {"/r/c/text()", "a]]><injected/>", true,
       "<r xml:id=\"i\"><t>x</t><e k=\"v\"/><!--c--><?p "
       "d?><c><![CDATA[a]]]]><![CDATA[><injected/>]]></c></r>"},
      {"/r/c/text()", "line\rend", false, nullptr},
      {"/r/t/text()", "caf\xE9", false, nullptr},
      {"/r/e/@k", "\xC0\xAF", false, nullptr},
      {"/r/comment()", "\xE0\x80\xAF", false, nullptr},
      {"/r/processing-instruction()", std::string("a\0b", 3), false, nullptr},
      // An identifier must be a name.
      {"/r/@xml:id", "j", true,
       "<r xml:id=\"j\"><t>x</t><e k=\"v\"/><!--c--><?p d?><c><![CDATA[y]]></c></r>"},
      {"/r/@xml:id", "1 2", false, nullptr},
      {"/r/@xml:id", "", false, nullptr},
  };
  for (const Case& c : cases) {
    RecordingLogger rec;
    XMLParser p(rec.asArg());
    ASSERT_TRUE(p.initWithXMLString(document));
    void* root = nullptr;
    ASSERT_TRUE(p.getRootNode(root));
    EXPECT_EQ(p.setValueForXQuery(c.query, c.value), c.accepted) << c.query << " " << c.value;
    std::string out;
    ASSERT_TRUE(p.getXMLStringOfNode(root, out));
    EXPECT_EQ(out, c.accepted ? c.written : document) << c.query << " " << c.value;
    if (!c.accepted) {
      ASSERT_EQ(rec.lines().size(), 1u) << c.query << " " << c.value;
      EXPECT_EQ(rec.lines()[0].level, 40);
      EXPECT_EQ(rec.lines()[0].message, "setValueForXQuery...invalid arguments");
    }
    std::string whole;
    ASSERT_TRUE(p.getXMLString(whole));
    XMLParser again;
    ASSERT_TRUE(again.initWithXMLString(whole)) << whole;
    EXPECT_FALSE(again.nodeExistsXQuery("//injected")) << whole;
  }
}

TEST_F(XMLParserTest, PeerTextIsRepairedAndTheRepairLogged) {
  ASSERT_TRUE(load("<xmldata/>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  void* made = nullptr;
  EXPECT_TRUE(parser.addChildWithPeerText("cpAPIkey", "id-\xE9\x01-\xC0\xAF", root, made));
  EXPECT_TRUE(parser.addChildWithPeerText("userGuid", "caf\xC3\xA9 <ok>", root));
  EXPECT_FALSE(parser.addChildWithPeerText("p:e", "v", root));
  EXPECT_EQ(xmlOf(made),
            "<cpAPIkey>id-\xEF\xBF\xBD\xEF\xBF\xBD-\xEF\xBF\xBD\xEF\xBF\xBD</cpAPIkey>");
  EXPECT_EQ(lines(),
            (Lines{{20, "Characters XML cannot hold were replaced in the text of cpAPIkey"},
                   {20, "Error in createNodeWithNameAndValue, XML Not initialized."},
                   {20, "createNodeWithNameAndValue fails inside addChildToNode!"}}));
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("/xmldata/userGuid", value));
  EXPECT_EQ(value, "caf\xC3\xA9 <ok>");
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

namespace {

using BriselUtils::XMLParser;

// True when the document the parser writes is taken by a strict parse.
bool parsesAgain(XMLParser& built) {
  std::string written;
  XMLParser again;
  return built.getXMLString(written) && again.initWithXMLString(written);
}

// A chain of `levels` elements under the root; the deepest one.
void* chain(XMLParser& parser, void* top, int levels) {
  void* node = top;
  for (int i = 0; i < levels && node != nullptr; ++i) {
    void* child = nullptr;
    node = parser.addChildToNode("c", "", node, child) ? child : nullptr;
  }
  return node;
}

// What the building operations make must parse again: they refuse a text, a
// name, a depth, an attribute count or a start tag past the bounds of the
// parse, and take all up to them.
TEST(XMLParserBuildBounds, BuildingStopsAtTheBoundsOfTheParse) {
  using BriselUtils::kMaxXmlAttributesPerElement;
  using BriselUtils::kMaxXmlDepth;
  using BriselUtils::kMaxXmlNameBytes;
  using BriselUtils::kMaxXmlStartTagBytes;
  using BriselUtils::kMaxXmlTextBytes;
  const std::string atText(kMaxXmlTextBytes, 'x');
  const std::string pastText(kMaxXmlTextBytes + 1, 'x');
  struct Case {
    const char* label;
    std::function<bool(XMLParser&, void*)> build;
    bool built;
  };
  const std::vector<Case> cases = {
      {"a text at its bound",
       [&](XMLParser& p, void* r) { return p.addChildToNode("t", atText, r); }, true},
      {"a text past its bound",
       [&](XMLParser& p, void* r) { return p.addChildToNode("t", pastText, r); }, false},
      {"a made element with a text past its bound",
       [&](XMLParser& p, void* r) {
         void* made = nullptr;
         return p.createNodeWithNameAndValue("t", pastText, made) && p.addChildToNode(made, r);
       },
       false},
      {"a value set past its bound",
       [&](XMLParser& p, void* r) {
         return p.addChildToNode("t", "", r) && p.setValueForXQuery("/r/t", pastText);
       },
       false},
      {"a name at its bound",
       [](XMLParser& p, void* r) {
         return p.addChildToNode(std::string(kMaxXmlNameBytes, 'n'), "", r);
       },
       true},
      {"a name past its bound",
       [](XMLParser& p, void* r) {
         return p.addChildToNode(std::string(kMaxXmlNameBytes + 1, 'n'), "", r);
       },
       false},
      {"elements at the depth bound",
       [](XMLParser& p, void* r) { return chain(p, r, kMaxXmlDepth - 1) != nullptr; }, true},
      {"an element past the depth bound",
       [](XMLParser& p, void* r) { return chain(p, r, kMaxXmlDepth) != nullptr; }, false},
      {"a subtree moved past the depth bound",
       [](XMLParser& p, void* r) {
         void* deep = chain(p, r, kMaxXmlDepth - 2);
         void* moved = nullptr;
         void* inner = nullptr;
         return deep != nullptr && p.createNodeWithNameAndValue("m", "", moved) &&
                p.addChildToNode("i", "", moved, inner) && p.addChildToNode(moved, deep);
       },
       false},
      {"attributes at their bound",
       [](XMLParser& p, void* r) {
         bool ok = true;
         for (int i = 0; i < kMaxXmlAttributesPerElement; ++i)
           ok = ok && p.addAttributeToNode(r, "a" + std::to_string(i), "v");
         return ok && p.addAttributeToNode(r, "a0", "replaced");
       },
       true},
      {"an attribute past their bound",
       [](XMLParser& p, void* r) {
         bool ok = true;
         for (int i = 0; i <= kMaxXmlAttributesPerElement; ++i)
           ok = ok && p.addAttributeToNode(r, "a" + std::to_string(i), "v");
         return ok;
       },
       false},
      // "<r" + " a=\"" + value + "\"" + ">" is the whole tag.
      {"a start tag at its bound",
       [](XMLParser& p, void* r) {
         return p.addAttributeToNode(r, "a", std::string(kMaxXmlStartTagBytes - 8, 'v'));
       },
       true},
      {"a start tag past its bound",
       [](XMLParser& p, void* r) {
         return p.addAttributeToNode(r, "a", std::string(kMaxXmlStartTagBytes - 7, 'v'));
       },
       false},
      {"a start tag past its bound once escaped",
       [](XMLParser& p, void* r) {
         return p.addAttributeToNode(r, "a", std::string(kMaxXmlStartTagBytes / 5, '&'));
       },
       false},
  };
  for (const Case& c : cases) {
    XMLParser parser;
    ASSERT_TRUE(parser.initWithXMLString("<r/>"));
    void* root = nullptr;
    ASSERT_TRUE(parser.getRootNode(root));
    EXPECT_EQ(c.build(parser, root), c.built) << c.label;
    EXPECT_TRUE(parsesAgain(parser)) << c.label;
  }
}

}  // namespace
