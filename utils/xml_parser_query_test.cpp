/*
 * Tests how the XML wrapper answers XPath queries and node lookups, checking the result, what
 * happens to the caller's output variables and the log lines written. Most tests load a small
 * document into the fixture's parser, call it, then compare the log as level and message pairs in
 * call order. Log lines pile up across calls, so a test with several phases clears the log between
 * them. Outputs start with a marker such as "kept", 7 or -1, so that an untouched variable can be
 * told from one that was written. The two table-driven tests that need an isolated parser build
 * their own for each case.
 */
#include <functional>
#include <string>
#include <vector>

#include "utils/xml_parser.h"
#include "utils/xml_parser_test_support.h"

namespace {

using namespace xml_parser_test;

// Runs each query on its own document and checks that the list call, its count and the existence
// call agree on the same matches.
TEST_F(XMLParserTest, QueryFormsSelectWhatTheyName) {
  struct Case {
    const char* xml;
    const char* query;
    std::vector<std::string> values;
  };
  // The decoy nodes holding "no" show where a step must stop: "//command/requestID" takes 1 and 2
  // but not the requestID under x, because that one's parent is not command. "//message//clouds"
  // does descend, so it takes c1 two levels down as well as c2. Names are case-sensitive, so
  // "//AssetId" finds no assetId. A leading "/" binds the first step to the root element, which is
  // why "/StatusBar/message" finds nothing under Other, while "xmldata/limit" without the slash
  // selects the same as with it.
  const std::vector<Case> cases = {
      {"<a><command><requestID>1</requestID></command><b><command><requestID>2</requestID>"
       "<x><requestID>no</requestID></x></command></b></a>",
       "//command/requestID",
       {"1", "2"}},
      {"<r><feature-response><feature-entry>f</feature-entry></feature-response></r>",
       "//feature-response/feature-entry",
       {"f"}},
      {"<a><assetId>1</assetId><b><assetId>2</assetId></b></a>", "//assetId", {"1", "2"}},
      {"<a><user_action>u</user_action></a>", "//user_action", {"u"}},
      {"<a><assetId>1</assetId></a>", "//AssetId", {}},
      {"<AlertData><showIcon>true</showIcon><x><showIcon>no</showIcon></x></AlertData>",
       "/AlertData/showIcon",
       {"true"}},
      {"<Other><StatusBar><message>m</message></StatusBar></Other>", "/StatusBar/message", {}},
      {"<AlertWithList><messages><message>1</message><message>2</message></messages>"
       "</AlertWithList>",
       "/AlertWithList/messages/message",
       {"1", "2"}},
      {"<xmldata><limit>5</limit><x><limit>no</limit></x></xmldata>", "xmldata/limit", {"5"}},
      {"<xmldata><limit>5</limit><x><limit>no</limit></x></xmldata>", "/xmldata/limit", {"5"}},
      {"<r><message><a><b><clouds>c1</clouds></b></a><clouds>c2</clouds></message>"
       "<clouds>no</clouds></r>",
       "//message//clouds",
       {"c1", "c2"}},
  };
  for (const Case& c : cases) {
    // A new parser for each case keeps one document's nodes out of the next query.
    XMLParser p;
    ASSERT_TRUE(p.initWithXMLString(c.xml)) << c.xml;
    std::vector<std::string> values;
    int count = -1;
    // The list call succeeds even for the cases that expect no values; an empty result is reported
    // through the count, which must move from -1 to 0.
    EXPECT_TRUE(p.stringValueListForXQuery(c.query, values, &count)) << c.query;
    EXPECT_EQ(values, c.values) << c.query;
    EXPECT_EQ(count, static_cast<int>(c.values.size())) << c.query;
    EXPECT_EQ(p.nodeExistsXQuery(c.query), !c.values.empty()) << c.query;
  }
}

// XPath positions start at 1 and count among the matching children of one parent. Both link
// elements share a parent here, so [2]/from is f2, [1]/to is t1, and [3] selects nothing.
TEST_F(XMLParserTest, PositionStepCountsPerParent) {
  ASSERT_TRUE(
      load("<Q7Config><redirections><hostRedirections>"
           "<link><from>f1</from><to>t1</to></link><link><from>f2</from><to>t2</to></link>"
           "</hostRedirections></redirections></Q7Config>"));
  const std::string base = "//Q7Config/redirections/hostRedirections/link";
  int count = 0;
  EXPECT_NE(parser.getNodeListForXQuery(base, &count), nullptr);
  EXPECT_EQ(count, 2);
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery(base + "[2]/from", value));
  EXPECT_EQ(value, "f2");
  EXPECT_TRUE(parser.stringValueForXQuery(base + "[1]/to", value));
  EXPECT_EQ(value, "t1");
  EXPECT_FALSE(parser.nodeExistsXQuery(base + "[3]/from"));
}

// The single-node calls treat an empty result as a failure and log it, while the list calls treat
// it as an ordinary answer.
TEST_F(XMLParserTest, QueryMatchingNothing) {
  ASSERT_TRUE(load("<a><b>1</b></a>"));
  std::string out = "kept";
  EXPECT_FALSE(parser.stringValueForXQuery("//none", out));
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(parser.getNodeForXQuery("//none"), nullptr);
  EXPECT_FALSE(parser.nodeExistsXQuery("//none"));
  EXPECT_EQ(lines(), (Lines{{20, "Node count < 0 in stringValueForXQuery for query - //none"},
                            {20, "Node count < 0 in getNodeForXQuery for query - //none"},
                            {20, "Node count < 0 in nodeExistsXQuery for query - //none"}}));
  // Without this the three lines above would still be in the log, and the final check that the
  // list calls log nothing would fail.
  log.clear();

  int count = 7;
  EXPECT_EQ(parser.getNodeListForXQuery("//none", &count), nullptr);
  EXPECT_EQ(count, 0);
  // The old entry must survive: with no matches the call leaves the vector as it was rather than
  // emptying it, so a caller that reuses a vector has to clear it first.
  std::vector<std::string> values = {"old"};
  count = 7;
  EXPECT_TRUE(parser.stringValueListForXQuery("//none", values, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values, std::vector<std::string>{"old"});
  EXPECT_TRUE(log.lines().empty());
}

// Covers two ways to fail: "//[" is not valid XPath, while "count(//b)" is valid but yields a
// number instead of a node set. The first is logged at level 20, the second at level 40.
TEST_F(XMLParserTest, QueryThatFailsLogsTheErrorDescription) {
  ASSERT_TRUE(load("<a><b>1</b></a>"));
  int count = 7;
  EXPECT_EQ(parser.getNodeListForXQuery("//[", &count), nullptr);
  EXPECT_EQ(count, 0);
  std::vector<std::string> values;
  EXPECT_FALSE(parser.stringValueListForXQuery("count(//b)", values, &count));
  EXPECT_TRUE(values.empty());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].level, 20);
  // Calling rfind with position 0 can only match at the start, so this is a prefix check. The rest
  // of the message is the error description, whose wording is left open.
  EXPECT_EQ(log.lines()[0].message.rfind(
                "Node Not found in getNodeListForXQuery for query - //[ - err( ", 0),
            0u)
      << log.lines()[0].message;
  // The string compared against is the same message with an empty description, so being longer
  // proves that some description was filled in.
  EXPECT_GT(log.lines()[0].message.size(),
            std::string("Node Not found in getNodeListForXQuery for query - //[ - err(  )").size());
  EXPECT_EQ(log.lines()[1].level, 40);
  // The message names getNodeForXQuery although the call was stringValueListForXQuery; the test
  // fixes that text as it is logged.
  EXPECT_EQ(log.lines()[1].message.rfind(
                "Node count < 0 in getNodeForXQuery for query - count(//b). or got error ", 0),
            0u)
      << log.lines()[1].message;
  EXPECT_EQ(log.lines()[0].component, "XMLParser");
}

TEST_F(XMLParserTest, QueryWithANulByteFails) {
  ASSERT_TRUE(load("<a><b>1</b><c>2</c></a>"));
  // The explicit length 7 keeps the NUL and what follows it: //b is three bytes, the NUL one, //c
  // three. Built from the literal alone, the string would end at the NUL and become "//b", which
  // matches a node.
  const std::string query("//b\0//c", 7);
  std::string value = "kept";
  EXPECT_FALSE(parser.stringValueForXQuery(query, value));
  EXPECT_EQ(value, "kept");
  int count = 7;
  EXPECT_EQ(parser.getNodeListForXQuery(query, &count), nullptr);
  EXPECT_EQ(count, 0);
  // One line for each of the two calls; only the list call's line is checked for the description.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[1].message.find("err( the query holds a NUL byte )"), std::string::npos)
      << log.lines()[1].message;
}

TEST_F(XMLParserTest, StringValues) {
  ASSERT_TRUE(load(
      "<a><empty/><mixed>x<in>y</in>z</mixed><esc>&lt;&amp;</esc>"
      "<cd><![CDATA[<raw>]]></cd><t attr=\"v\"/><ws>  </ws><nest>\n  <in>i</in>\n</nest></a>"));
  struct Case {
    const char* query;
    const char* value;
  };
  // An element's value joins the text of its descendants, so mixed gives "xyz", whereas
  // "//mixed/text()" matches two nodes and yields the first, "x". Entities are decoded and CDATA
  // is taken literally. Blanks that are an element's whole content are kept, as in ws, but the
  // line breaks and indentation around the child of nest are dropped, leaving "i".
  const std::vector<Case> cases = {
      {"//empty", ""},    {"//mixed", "xyz"},      {"//esc", "<&"}, {"//cd", "<raw>"},
      {"//t/@attr", "v"}, {"//mixed/text()", "x"}, {"//ws", "  "},  {"//nest", "i"},
  };
  for (const Case& c : cases) {
    std::string out = "unset";
    EXPECT_TRUE(parser.stringValueForXQuery(c.query, out)) << c.query;
    EXPECT_EQ(out, c.value) << c.query;
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(XMLParserTest, NodeWithoutStringValue) {
  // An unread external DTD leaves a reference to an undeclared entity
  // unexpanded; the strict parse refuses it, the lenient one drops it (it
  // would be written as a reference that no parse accepts).
  const std::string doc = "<!DOCTYPE a SYSTEM \"none.dtd\"><a>&ref;</a>";
  EXPECT_FALSE(load(doc));
  EXPECT_EQ(lines(), (Lines{{20,
                             "Error in initWithXMLString, error description - line 1: Entity 'ref' "
                             "not defined"}}));
  // Drops the strict parse's error so that the last check covers the lenient parse alone.
  log.clear();
  TempDir dir;
  WriteFileBytes(dir.file("ref.xml"), doc);
  ASSERT_TRUE(parser.initWithXMLPath(dir.file("ref.xml")));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  int count = -1;
  // The dropped reference leaves the root with no children, so the count goes from -1 to 0.
  parser.getChildrenNodeList(root, &count);
  EXPECT_EQ(count, 0);
  // The document type declaration is a node without a string value.
  void* list = parser.getChildrenNodeList(parser.getNodeForXQuery("/"), &count);
  // The document node has two children: the document type declaration at index 0 and the element
  // a.
  ASSERT_EQ(count, 2);
  std::string out = "kept";
  // Success does not mean the output was written: a node that has no string value returns true and
  // leaves the variable alone. The element a below does have a value, the empty string, and that
  // one overwrites "kept".
  EXPECT_TRUE(parser.getNodeValueAtIndexFromNodeList(list, 0, out));
  EXPECT_EQ(out, "kept");
  EXPECT_TRUE(parser.stringValueForXQuery("/a", out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(log.lines().empty());
}

// Calls each operation on a parser that was never given a document and compares the whole log it
// leaves.
TEST_F(XMLParserTest, OperationsWithoutADocumentLogAndFail) {
  struct Case {
    const char* name;
    std::function<bool(XMLParser&)> call;
    // The complete log in order. Many operations log the shared "not initialized" line and then
    // their own; getRootNode, getXMLString and setValueForXQuery log a single line, and
    // writeXMLToFilePathInUTF8 logs none.
    Lines expected;
  };
  const std::string notInit = "XML Not initialized";
  std::string out;
  std::vector<std::string> values;
  // Both counters start at 5 because the two list calls differ: stringValueListForXQuery leaves
  // its count alone, while getNodeListForXQuery resets its own to 0.
  int count = 5;
  int listCount = 5;
  void* handle = nullptr;
  int dummy = 0;
  void* node = &dummy;  // never dereferenced without a document
  // Each lambda turns its result into a bool that is false on failure: pointers are compared with
  // null, maps tested for being non-empty, and isInvalidAccess negated because it reports true
  // here. Some messages name another operation, such as getMapFromNode for getAttrsMapOfNode, and
  // are matched as logged.
  const std::vector<Case> cases = {
      {"nodeExists",
       [&](XMLParser& p) { return p.nodeExistsXQuery("//q"); },
       {{20, notInit}, {20, "Error in nodeExistsXQuery for query - //q"}}},
      {"stringValue",
       [&](XMLParser& p) { return p.stringValueForXQuery("//q", out); },
       {{20, notInit}, {20, "Error in stringValueForXQuery for query - //q"}}},
      {"stringValueList",
       [&](XMLParser& p) { return p.stringValueListForXQuery("//q", values, &count); },
       {{20, notInit}, {20, "Error in stringValueListForXQuery - //q"}}},
      {"getNode",
       [&](XMLParser& p) { return p.getNodeForXQuery("//q") != nullptr; },
       {{20, notInit}, {20, "Error in getNodeForXQuery for query - //q"}}},
      {"getNodeList",
       [&](XMLParser& p) { return p.getNodeListForXQuery("//q", &listCount) != nullptr; },
       {{20, notInit}, {20, "Error in getNodeListForXQuery for query - //q"}}},
      {"nodeAtIndex",
       [&](XMLParser& p) { return p.getNodeAtIndexFromNodeList(node, 0) != nullptr; },
       {{20, notInit}, {20, "Error in getNodeAtIndexFromNodeList"}}},
      {"valueAtIndex",
       [&](XMLParser& p) { return p.getNodeValueAtIndexFromNodeList(node, 0, out); },
       {{20, notInit}, {20, "Error in getNodeAtIndexFromNodeList"}}},
      {"nodeXMLString",
       [&](XMLParser& p) { return p.getNodeXMLString(node, out); },
       {{20, notInit}, {20, "Error in getNodeXMLString"}}},
      {"xmlStringOfNode",
       [&](XMLParser& p) { return p.getXMLStringOfNode(node, out); },
       {{20, notInit}, {20, "Error invalid access in getNodeXMLStringOfNode"}}},
      {"firstChild",
       [&](XMLParser& p) { return p.getNodeFirstChildString(node, out); },
       {{20, notInit}, {20, "Error in getNodeFirstChildString"}}},
      {"mapFrom",
       [&](XMLParser& p) { return !p.getMapFromNode(node).empty(); },
       {{20, notInit}, {20, "Error in getMapFromNode"}}},
      {"attrsMap",
       [&](XMLParser& p) { return !p.getAttrsMapOfNode(node).empty(); },
       {{20, notInit}, {20, "Error in getMapFromNode"}}},
      {"mapOf",
       [&](XMLParser& p) { return !p.getMapOfNode(node).empty(); },
       {{20, notInit}, {20, "Error in getMapOfNode"}}},
      {"tag",
       [&](XMLParser& p) { return p.getNodeTag(node, out); },
       {{20, notInit}, {20, "Error in getMapOfNode"}}},
      {"root", [&](XMLParser& p) { return p.getRootNode(handle); }, {{20, "Error in getRootNode"}}},
      {"xmlString",
       [&](XMLParser& p) { return p.getXMLString(out); },
       {{20, "Error in getXMLString"}}},
      {"setValue",
       [&](XMLParser& p) { return p.setValueForXQuery("//q", "v"); },
       {{40, "setValueForXQuery...XMLParser not initialized"}}},
      {"write", [&](XMLParser& p) { return p.writeXMLToFilePathInUTF8("/tmp/unused.xml"); }, {}},
      {"invalidAccess", [&](XMLParser& p) { return !p.isInvalidAccess(); }, {{20, notInit}}},
  };
  for (const Case& c : cases) {
    // A recorder and parser for each case, so that the lines compared come from that one call.
    RecordingLogger rec;
    XMLParser p(rec.asArg());
    EXPECT_FALSE(c.call(p)) << c.name;
    Lines got;
    for (const auto& line : rec.lines()) got.emplace_back(line.level, line.message);
    EXPECT_EQ(got, c.expected) << c.name;
  }
  EXPECT_EQ(count, 5);
  EXPECT_EQ(listCount, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(handle, nullptr);
}

// With a document loaded, a null handle is the only thing wrong, so these messages differ from
// those of a parser without a document.
TEST_F(XMLParserTest, NullHandlesLogAndFail) {
  ASSERT_TRUE(load("<a/>"));
  std::string out;
  void* created = nullptr;
  const std::string mapNull = "getMapFromNode ... node is null";
  EXPECT_EQ(parser.getNodeAtIndexFromNodeList(nullptr, 0), nullptr);
  EXPECT_FALSE(parser.getNodeXMLString(nullptr, out));
  EXPECT_FALSE(parser.getXMLStringOfNode(nullptr, out));
  EXPECT_FALSE(parser.getNodeFirstChildString(nullptr, out));
  EXPECT_TRUE(parser.getMapFromNode(nullptr).empty());
  EXPECT_TRUE(parser.getMapOfNode(nullptr).empty());
  EXPECT_TRUE(parser.getAttrsMapOfNode(nullptr).empty());
  EXPECT_FALSE(parser.getNodeTag(nullptr, out));
  EXPECT_FALSE(parser.addChildToNode("n", "v", nullptr));
  EXPECT_FALSE(parser.addChildToNode("n", "v", nullptr, created));
  EXPECT_FALSE(parser.addChildToNode(nullptr, nullptr));
  EXPECT_FALSE(parser.addAttributeToNode(nullptr, "n", "v"));
  EXPECT_FALSE(parser.deleteNode(nullptr));
  // Thirteen lines for the thirteen calls above, in the same order, so adding or moving a call
  // means changing this list too. getXMLStringOfNode logs under the name getNodeXMLString, and the
  // four map and tag calls share one text.
  EXPECT_EQ(lines(), (Lines{{20, "Error in getNodeAtIndexFromNodeList, ADNodeList is NULL"},
                            {20, "Error in getNodeXMLString, node is null"},
                            {20, "Error in getNodeXMLString, node is null"},
                            {20, "Error in getNodeFirstChildString, node is null!"},
                            {20, mapNull},
                            {20, mapNull},
                            {20, mapNull},
                            {20, mapNull},
                            {20, "Error in createNodeWithNameAndValue, node is null!"},
                            {20, "Error in createNodeWithNameAndValue, node is null!"},
                            {20, "Error in addChildToNode, newNode or node is null!"},
                            {20, "Error in addAttributeToNode, node is null!"},
                            {20, "Error in deleteNode, node is null!"}}));
  EXPECT_EQ(out, "");
  EXPECT_EQ(created, nullptr);
  int count = 3;
  // A null node gives a null list, and the count pointer may itself be null; when given, it is set
  // to 0. The log was compared before these calls, so what they log is not checked.
  EXPECT_EQ(parser.getChildrenNodeList(nullptr, nullptr), nullptr);
  EXPECT_EQ(parser.getChildrenNodeList(nullptr, &count), nullptr);
  EXPECT_EQ(count, 0);
}

// Indexes run from 0 to count - 1: with two nodes, 1 is the last valid one, and both -1 and 2 are
// refused with the index in the message.
TEST_F(XMLParserTest, NodeListIndexOutsideTheList) {
  ASSERT_TRUE(load("<a><b>1</b><b>2</b></a>"));
  int count = 0;
  void* list = parser.getNodeListForXQuery("//b", &count);
  ASSERT_EQ(count, 2);
  std::string value;
  EXPECT_TRUE(parser.getNodeValueAtIndexFromNodeList(list, 1, value));
  EXPECT_EQ(value, "2");
  EXPECT_EQ(parser.getNodeAtIndexFromNodeList(list, -1), nullptr);
  EXPECT_FALSE(parser.getNodeValueAtIndexFromNodeList(list, 2, value));
  // Still the value read from index 1, since the refused read did not touch it.
  EXPECT_EQ(value, "2");
  EXPECT_EQ(lines(), (Lines{{20, "Error in getNodeAtIndexFromNodeList, invalid index - -1 "},
                            {20, "Error in getNodeAtIndexFromNodeList, invalid index - 2 "}}));
}

TEST_F(XMLParserTest, ChildrenListsSkipComments) {
  ASSERT_TRUE(load("<a><empty/><mixed><!--c-->t<e>1</e></mixed></a>"));
  int count = 9;
  void* list = parser.getChildrenNodeList(parser.getNodeForXQuery("//empty"), &count);
  // An element without children gives a real list of length 0, unlike a null node, which gives no
  // list at all.
  EXPECT_NE(list, nullptr);
  EXPECT_EQ(count, 0);
  std::vector<xmlNodePtr> kids = children(parser.getNodeForXQuery("//mixed"));
  // mixed has three child nodes, but the comment is left out, so the text comes first and e
  // second.
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[0]->type, XML_TEXT_NODE);
  std::string tag;
  EXPECT_TRUE(parser.getNodeTag(kids[1], tag));
  EXPECT_EQ(tag, "e");
  EXPECT_TRUE(log.lines().empty());
}

// Contrasts three ways of writing XML: getNodeXMLString writes the first child that is not a
// comment, getNodeFirstChildString writes the first child even when it is a comment, and
// getXMLStringOfNode writes the node itself with its tags. Text is written escaped, so the
// ampersand stays &amp;.
TEST_F(XMLParserTest, ChildXMLTexts) {
  ASSERT_TRUE(
      load("<a><first><!--note--><e k=\"v\">1</e></first><text>x &amp; y</text>"
           "<comments><!--only--></comments><leaf/></a>"));
  std::string out;
  EXPECT_TRUE(parser.getNodeXMLString(parser.getNodeForXQuery("//first"), out));
  EXPECT_EQ(out, "<e k=\"v\">1</e>");
  EXPECT_TRUE(parser.getNodeFirstChildString(parser.getNodeForXQuery("//first"), out));
  EXPECT_EQ(out, "<!--note-->");
  EXPECT_TRUE(parser.getNodeFirstChildString(parser.getNodeForXQuery("//text"), out));
  EXPECT_EQ(out, "x &amp; y");
  EXPECT_TRUE(parser.getXMLStringOfNode(parser.getNodeForXQuery("//first"), out));
  EXPECT_EQ(out, "<first><!--note--><e k=\"v\">1</e></first>");
  log.clear();

  out = "kept";
  // Having only comments fails silently, while having no children at all, as with leaf, fails with
  // a log line. Neither changes the output.
  EXPECT_FALSE(parser.getNodeXMLString(parser.getNodeForXQuery("//comments"), out));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(parser.getNodeXMLString(parser.getNodeForXQuery("//leaf"), out));
  EXPECT_FALSE(parser.getNodeFirstChildString(parser.getNodeForXQuery("//leaf"), out));
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(lines(), (Lines{{20, "Error in getNodeXMLString, current node is null"},
                            {20, "Error in getNodeFirstChildString, curNode is null!"}}));
}

TEST_F(XMLParserTest, Maps) {
  ASSERT_TRUE(load("<r x=\"1\" y=\"&lt;2\"><a>1</a>text<!--c--><b>2</b><a>3</a></r>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  // Text and comments between the elements are skipped, and for the repeated name a the first
  // value, 1, is kept over the later 3.
  EXPECT_EQ(parser.getMapFromNode(root), (Map{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(parser.getAttrsMapOfNode(root), (Map{{"x", "1"}, {"y", "<2"}}));
  // getMapOfNode describes the node itself, as one entry from its tag to its value, where
  // getMapFromNode describes its children. Text and comment nodes give an empty map without
  // logging.
  EXPECT_EQ(parser.getMapOfNode(parser.getNodeForXQuery("//b")), (Map{{"b", "2"}}));
  EXPECT_TRUE(parser.getMapOfNode(parser.getNodeForXQuery("/r/text()")).empty());
  EXPECT_TRUE(parser.getMapOfNode(parser.getNodeForXQuery("/r/comment()")).empty());
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
