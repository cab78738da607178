#include "utils/xml_parser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/recording_logger.h"

namespace {

using BriselUtils::XMLParser;
using testhost::RecordingLogger;
using Lines = std::vector<std::pair<int, std::string>>;
using Map = std::map<std::string, std::string>;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// A folder of its own for each test that touches files.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/xml_parser_test.XXXXXX";
    char* made = mkdtemp(pattern);
    if (made != nullptr) mPath = made;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  std::string file(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

// Sends file descriptor 2 to a temporary file while alive.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    mSaved = dup(2);
    mFile = mDir.file("stderr.txt");
    int fd = open(mFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { restore(); }
  std::string finish() {
    restore();
    return readFile(mFile);
  }

 private:
  void restore() {
    if (mSaved < 0) return;
    std::fflush(stderr);
    dup2(mSaved, 2);
    close(mSaved);
    mSaved = -1;
  }
  TempDir mDir;
  std::string mFile;
  int mSaved = -1;
};

class XMLParserTest : public ::testing::Test {
 protected:
  bool load(const std::string& xml) { return parser.initWithXMLString(xml); }
  Lines lines() const {
    Lines out;
    for (const auto& line : log.lines()) out.emplace_back(line.level, line.message);
    return out;
  }
  std::vector<xmlNodePtr> children(void* node) {
    int count = 0;
    void* list = parser.getChildrenNodeList(node, &count);
    std::vector<xmlNodePtr> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(static_cast<xmlNodePtr>(parser.getNodeAtIndexFromNodeList(list, i)));
    }
    return out;
  }
  std::string xmlOf(void* node) {
    std::string out;
    parser.getXMLStringOfNode(node, out);
    return out;
  }

  RecordingLogger log;
  XMLParser parser{log.asArg()};
};

TEST_F(XMLParserTest, QueryFormsSelectWhatTheyName) {
  struct Case {
    const char* xml;
    const char* query;
    std::vector<std::string> values;
  };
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
    XMLParser p;
    ASSERT_TRUE(p.initWithXMLString(c.xml)) << c.xml;
    std::vector<std::string> values;
    int count = -1;
    EXPECT_TRUE(p.stringValueListForXQuery(c.query, values, &count)) << c.query;
    EXPECT_EQ(values, c.values) << c.query;
    EXPECT_EQ(count, static_cast<int>(c.values.size())) << c.query;
    EXPECT_EQ(p.nodeExistsXQuery(c.query), !c.values.empty()) << c.query;
  }
}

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
  log.clear();

  int count = 7;
  EXPECT_EQ(parser.getNodeListForXQuery("//none", &count), nullptr);
  EXPECT_EQ(count, 0);
  std::vector<std::string> values = {"old"};
  count = 7;
  EXPECT_TRUE(parser.stringValueListForXQuery("//none", values, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values, std::vector<std::string>{"old"});
  EXPECT_TRUE(log.lines().empty());
}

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
  EXPECT_EQ(log.lines()[0].message.rfind(
                "Node Not found in getNodeListForXQuery for query - //[ - err( ", 0),
            0u)
      << log.lines()[0].message;
  EXPECT_GT(log.lines()[0].message.size(),
            std::string("Node Not found in getNodeListForXQuery for query - //[ - err(  )").size());
  EXPECT_EQ(log.lines()[1].level, 40);
  EXPECT_EQ(log.lines()[1].message.rfind(
                "Node count < 0 in getNodeForXQuery for query - count(//b). or got error ", 0),
            0u)
      << log.lines()[1].message;
  EXPECT_EQ(log.lines()[0].component, "XMLParser");
}

TEST_F(XMLParserTest, StringValues) {
  ASSERT_TRUE(load(
      "<a><empty/><mixed>x<in>y</in>z</mixed><esc>&lt;&amp;</esc>"
      "<cd><![CDATA[<raw>]]></cd><t attr=\"v\"/><ws>  </ws><nest>\n  <in>i</in>\n</nest></a>"));
  struct Case {
    const char* query;
    const char* value;
  };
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
  // unexpanded; the strict parse refuses it, the lenient one keeps it.
  const std::string doc = "<!DOCTYPE a SYSTEM \"none.dtd\"><a>&ref;</a>";
  EXPECT_FALSE(load(doc));
  EXPECT_EQ(lines(), (Lines{{20,
                             "Error in initWithXMLString, error description - line 1: Entity 'ref' "
                             "not defined"}}));
  log.clear();
  TempDir dir;
  writeFile(dir.file("ref.xml"), doc);
  ASSERT_TRUE(parser.initWithXMLPath(dir.file("ref.xml")));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  int count = 0;
  void* list = parser.getChildrenNodeList(root, &count);
  ASSERT_EQ(count, 1);
  std::string out = "kept";
  EXPECT_TRUE(parser.getNodeValueAtIndexFromNodeList(list, 0, out));
  EXPECT_EQ(out, "kept");
  EXPECT_TRUE(parser.stringValueForXQuery("/a", out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(XMLParserTest, InitialisingTwiceKeepsTheFirstDocument) {
  ASSERT_TRUE(load("<first><v>1</v></first>"));
  EXPECT_FALSE(load("<second/>"));
  TempDir dir;
  writeFile(dir.file("f.xml"), "<third/>");
  EXPECT_FALSE(parser.initWithXMLPath(dir.file("f.xml")));
  EXPECT_EQ(
      lines(),
      (Lines{{40, "Error Description : XML is already initialized, tring to initilize again."},
             {40,
              "Error Description : XML is already initialized, trying to initilize "
              "again."}}));
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("/first/v", value));
  EXPECT_EQ(value, "1");
}

TEST_F(XMLParserTest, MalformedTextsLeaveTheParserEmpty) {
  const std::vector<std::string> inputs = {
      "",
      "not xml",
      "<a>",
      "<a></b>",
      "<a/><b/>",
      "<p:a/>",
      "<a x='1' x='2'/>",
      std::string("<a>\0</a>", 8),
  };
  for (const std::string& input : inputs) {
    RecordingLogger rec;
    XMLParser p(rec.asArg());
    EXPECT_FALSE(p.initWithXMLString(input)) << input;
    EXPECT_FALSE(p.isInitialized()) << input;
    ASSERT_EQ(rec.lines().size(), 1u) << input;
    EXPECT_EQ(rec.lines()[0].level, 20) << input;
    const std::string prefix = "Error in initWithXMLString, error description - ";
    EXPECT_EQ(rec.lines()[0].message.rfind(prefix, 0), 0u) << input;
    EXPECT_GT(rec.lines()[0].message.size(), prefix.size()) << input;
    EXPECT_TRUE(p.initWithXMLString("<ok/>")) << input;
  }
}

TEST_F(XMLParserTest, OperationsWithoutADocumentLogAndFail) {
  struct Case {
    const char* name;
    std::function<bool(XMLParser&)> call;
    Lines expected;
  };
  const std::string notInit = "XML Not initialized";
  std::string out;
  std::vector<std::string> values;
  int count = 5;
  int listCount = 5;
  void* handle = nullptr;
  int dummy = 0;
  void* node = &dummy;  // never dereferenced without a document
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
  EXPECT_EQ(parser.getChildrenNodeList(nullptr, nullptr), nullptr);
  EXPECT_EQ(parser.getChildrenNodeList(nullptr, &count), nullptr);
  EXPECT_EQ(count, 0);
}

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
  EXPECT_EQ(value, "2");
  EXPECT_EQ(lines(), (Lines{{20, "Error in getNodeAtIndexFromNodeList, invalid index - -1 "},
                            {20, "Error in getNodeAtIndexFromNodeList, invalid index - 2 "}}));
}

TEST_F(XMLParserTest, ChildrenListsSkipComments) {
  ASSERT_TRUE(load("<a><empty/><mixed><!--c-->t<e>1</e></mixed></a>"));
  int count = 9;
  void* list = parser.getChildrenNodeList(parser.getNodeForXQuery("//empty"), &count);
  EXPECT_NE(list, nullptr);
  EXPECT_EQ(count, 0);
  std::vector<xmlNodePtr> kids = children(parser.getNodeForXQuery("//mixed"));
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[0]->type, XML_TEXT_NODE);
  std::string tag;
  EXPECT_TRUE(parser.getNodeTag(kids[1], tag));
  EXPECT_EQ(tag, "e");
  EXPECT_TRUE(log.lines().empty());
}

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
  EXPECT_EQ(parser.getMapFromNode(root), (Map{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(parser.getAttrsMapOfNode(root), (Map{{"x", "1"}, {"y", "<2"}}));
  EXPECT_EQ(parser.getMapOfNode(parser.getNodeForXQuery("//b")), (Map{{"b", "2"}}));
  EXPECT_TRUE(parser.getMapOfNode(parser.getNodeForXQuery("/r/text()")).empty());
  EXPECT_TRUE(parser.getMapOfNode(parser.getNodeForXQuery("/r/comment()")).empty());
  EXPECT_TRUE(log.lines().empty());
}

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
  const std::string refused[] = {"a\x01b", "\xff\xfe", "cut \xc3", std::string("nul\0in", 6),
                                 "\xed\xa0\x80"};
  for (const std::string& text : refused) {
    EXPECT_FALSE(parser.addChildToNode("c", text, root)) << text;
    EXPECT_FALSE(parser.addAttributeToNode(root, "attr", text)) << text;
    EXPECT_FALSE(parser.setValueForXQuery("//b", text)) << text;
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
  ASSERT_TRUE(load("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>"));
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("/a", value));
  EXPECT_EQ(value, "caf\xC3\xA9");
  TempDir dir;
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

TEST_F(XMLParserTest, ReadingFiles) {
  TempDir dir;
  const std::string missing = dir.file("missing.xml");
  EXPECT_FALSE(parser.initWithXMLPath(missing));
  EXPECT_EQ(lines(),
            (Lines{{40, "ERROR invalid xml file path. Could not read data from path " + missing},
                   {40, "Error Description No such file or directory"}}));
  log.clear();

  EXPECT_FALSE(parser.initWithXMLPath(dir.file("")));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1].message, "Error Description not a regular file");
  log.clear();

  // Compressed files are not inflated: the bytes are parsed as they are.
  const std::string gz = dir.file("zipped.xml");
  writeFile(gz, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3\x49\xb4\xab\xca\x2c\x28"
                            "\x48\x4d\xb1\xd1\x4f\xb4\x03\x00\xd3\x7f\x2f\x0a\x0d\x00\x00\x00",
                            33));
  EXPECT_FALSE(parser.initWithXMLPath(gz));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].message, "Error in initWithXMLPath " + gz);
  EXPECT_EQ(log.lines()[1].level, 40);
  log.clear();

  const std::string sloppy = dir.file("sloppy.xml");
  writeFile(sloppy, "<Q7Config><config><v>1</v></config>");
  EXPECT_TRUE(parser.initWithXMLPath(sloppy));
  std::string value;
  EXPECT_TRUE(parser.stringValueForXQuery("//Q7Config/config/v", value));
  EXPECT_EQ(value, "1");
}

// Documents that would make the library expand entities without bound, or
// read local files, must fail to parse.
std::vector<std::string> hostileDocuments(const std::string& secretPath) {
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
  for (int i = 2; i <= 9; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) laughs += "&lol" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><lolz>&lol9;</lolz>";
  std::string quadratic = "<!DOCTYPE q [<!ENTITY a \"" + std::string(50000, 'a') + "\">]><q>";
  for (int i = 0; i < 50000; ++i) quadratic += "&a;";
  quadratic += "</q>";
  return {
      laughs,
      quadratic,
      "<!DOCTYPE a [<!ENTITY xxe SYSTEM \"file://" + secretPath + "\">]><a>&xxe;</a>",
      "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>",
      "<!DOCTYPE a SYSTEM \"x.dtd\" [ ]><a/>",
  };
}

TEST_F(XMLParserTest, InternalDTDSubsetsAreRefused) {
  TempDir dir;
  const std::string secret = dir.file("secret.txt");
  writeFile(secret, "TOP-SECRET");
  for (const std::string& doc : hostileDocuments(secret)) {
    const std::string label = doc.substr(0, 60);
    RecordingLogger rec;
    XMLParser strict(rec.asArg());
    EXPECT_FALSE(strict.initWithXMLString(doc)) << label;
    ASSERT_EQ(rec.lines().size(), 1u) << label;
    EXPECT_EQ(rec.lines()[0].message,
              "Error in initWithXMLString, error description - documents with an internal DTD "
              "subset (<!DOCTYPE ... [ ... ]>) are not accepted")
        << label;

    const std::string path = dir.file("hostile.xml");
    writeFile(path, doc);
    RecordingLogger fileRec;
    XMLParser lenient(fileRec.asArg());
    EXPECT_FALSE(lenient.initWithXMLPath(path)) << label;
    ASSERT_EQ(fileRec.lines().size(), 2u) << label;
    EXPECT_EQ(fileRec.lines()[1].message,
              "Error Description documents with an internal DTD subset (<!DOCTYPE ... [ ... ]>) "
              "are not accepted")
        << label;
  }
}

TEST_F(XMLParserTest, ExternalEntitiesAreNeverRead) {
  TempDir dir;
  writeFile(dir.file("secret.txt"), "TOP-SECRET");
  writeFile(dir.file("ext.dtd"), "<!ENTITY xxe SYSTEM \"file://" + dir.file("secret.txt") + "\">");
  const std::string doc =
      "<!DOCTYPE a SYSTEM \"file://" + dir.file("ext.dtd") + "\"><a><b>&xxe;</b></a>";
  writeFile(dir.file("doc.xml"), doc);
  RecordingLogger rec;
  XMLParser strict(rec.asArg());
  EXPECT_FALSE(strict.initWithXMLString(doc));
  for (const std::string& message : rec.messages()) {
    EXPECT_EQ(message.find("TOP-SECRET"), std::string::npos) << message;
  }
  XMLParser lenient;
  ASSERT_TRUE(lenient.initWithXMLPath(dir.file("doc.xml")));
  std::string value = "unset";
  EXPECT_TRUE(lenient.stringValueForXQuery("//a", value));
  EXPECT_EQ(value, "");
  std::string text;
  ASSERT_TRUE(lenient.getXMLString(text));
  EXPECT_EQ(text.find("TOP-SECRET"), std::string::npos) << text;
}

TEST_F(XMLParserTest, LibraryWritesNothingToStderr) {
  StderrCapture capture;
  {
    XMLParser p;
    p.initWithXMLString("<a><b></a>");
    p.initWithXMLString("<p:a xmlns:q=\"urn\"/>");
    p.initWithXMLString("<?xml version=\"1.0\" encoding=\"NOPE\"?><a/>");
    p.initWithXMLString("<a>\xFF\xFE</a>");
    ASSERT_TRUE(p.initWithXMLString("<a><b>1</b></a>"));
    p.nodeExistsXQuery("//[");
    p.nodeExistsXQuery("unknown-function(1)");
    p.nodeExistsXQuery("$undefined");
    void* root = nullptr;
    p.getRootNode(root);
    p.addChildToNode("bad", "\xFF\xFE text", root);
    std::string out;
    p.getXMLString(out);
    p.getXMLStringOfNode(root, out);
  }
  TempDir dir;
  writeFile(dir.file("bad.xml"), "<a><b>&undefined;</c>");
  XMLParser lenient;
  lenient.initWithXMLPath(dir.file("bad.xml"));
  EXPECT_EQ(capture.finish(), "");
}

}  // namespace
