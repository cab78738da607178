// Setting values by query with XMLParser (xml_parser_build.cpp): what each
// kind of node takes, attribute texts, and identifier attributes.
#include <functional>
#include <string>
#include <vector>

#include "utils/xml_parser.h"
#include "utils/xml_parser_test_support.h"

namespace {

using namespace xml_parser_test;

// Sets values on nodes found by a query and checks the text that comes out, the handles to
// displaced nodes and the document after a refusal. A new value replaces the content of its
// target, and what it displaces must stay readable. For xml:id attributes the id() lookup has to
// follow the value. The last test runs a table over several kinds of node and parses each result
// again.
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
  // Successful calls log nothing, so the exact list expected below holds just the lines of the two
  // refusals.
  EXPECT_TRUE(log.lines().empty());

  EXPECT_FALSE(parser.setValueForXQuery("", "v"));
  // A query that matches nothing leaves two lines, the lookup's at level 20 and then one at level
  // 40. The empty query above leaves a single line.
  EXPECT_FALSE(parser.setValueForXQuery("//none", "v"));
  EXPECT_EQ(lines(), (Lines{{40, "setValueForXQuery...invalid arguments"},
                            {20, "Node count < 0 in getNodeForXQuery for query - //none"},
                            {40, "setValueForXQuery...no node for XQuery"}}));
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
    // In libxml2 an attribute keeps its value in text nodes below it, so this list yields the
    // handle whose lifetime is at stake.
    void* list = p.getChildrenNodeList(attribute, &count);
    ASSERT_EQ(count, 1) << c.name;
    void* oldText = p.getNodeAtIndexFromNodeList(list, 0);
    EXPECT_TRUE(c.assign(p, element)) << c.name;
    std::string out;
    EXPECT_TRUE(p.getXMLStringOfNode(oldText, out)) << c.name;
    EXPECT_EQ(out, "old") << c.name;
    EXPECT_TRUE(p.getXMLStringOfNode(element, out)) << c.name;
    // The attribute keeps its place before m, and its own handle is read again below: the node
    // stays and its text is exchanged.
    EXPECT_EQ(out, "<e k=\"new\" m=\"1\">x</e>") << c.name;
    EXPECT_TRUE(p.stringValueForXQuery("//e/@k", out)) << c.name;
    EXPECT_EQ(out, "new") << c.name;
    EXPECT_TRUE(p.getXMLStringOfNode(attribute, out)) << c.name;
    EXPECT_EQ(out, " k=\"new\"") << c.name;
  }
}

// In libxml2 id() looks in a table that each document keeps, keyed by the value. A new value needs
// the old entry removed and a new one made: without the first step id('one') would still answer,
// without the second id('two') would not.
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
      // The element goes to a parser that is destroyed at the end of this scope. An entry still
      // filed under one in p would then lead to an attribute outside p's tree.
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
    // Not a C string, because one value has a zero byte inside and is built with its length of 3.
    std::string value;
    bool accepted;
    const char* written;  // the root's XML text afterwards
  };
  // Markup in text and attributes can be escaped, so it is accepted. Comments and processing
  // instructions have no escapes, so a value that would close them early is refused. So is a
  // carriage return in a comment or CDATA section, which parsing would turn into a line feed, and
  // a leading blank in an instruction, which parsing would drop. CDATA can be split instead: a]]>
  // is written as a section holding a]] and a second one starting with the bracket that is left.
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
    // For refused cases written is null, but the conditional makes a string only from the branch
    // it takes, so the null pointer is not read.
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
    // The word may remain inside a text, a comment or a CDATA section, but it must not have become
    // an element.
    EXPECT_FALSE(again.nodeExistsXQuery("//injected")) << whole;
  }
}

}  // namespace
