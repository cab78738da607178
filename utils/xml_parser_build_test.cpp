// Building with XMLParser (xml_parser_build.cpp): creating and adding
// elements, attributes and maps, and the names and texts they refuse.
#include <string>

#include "utils/xml_parser.h"
#include "utils/xml_parser_test_support.h"

namespace {

using namespace xml_parser_test;

// Builds documents through the creating and adding methods and checks that a call either adds what
// it was given or refuses and leaves the tree as it was. The first test covers accepted input, the
// others mainly refused names, texts, parents and maps. Refusals are checked through the root's
// text and often through the exact log lines. The last test covers addChildWithPeerText, which
// repairs a text instead of refusing it.
TEST_F(XMLParserTest, BuildingADocument) {
  ASSERT_TRUE(load("<xmldata/>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  void* child = nullptr;
  EXPECT_TRUE(parser.addChildToNode("child", "a<b & \"c\"", root, child));
  EXPECT_TRUE(parser.addAttributeToNode(child, "kind", "x&y"));
  EXPECT_TRUE(parser.addChildToNode("plain", "", root));
  // The entries go in by key order: z is listed first here, yet m comes out ahead of it.
  EXPECT_TRUE(parser.addMapToNode(root, Map{{"z", "26"}, {"m", "13"}}));
  void* loose = nullptr;
  EXPECT_TRUE(parser.createNodeWithNameAndValue("loose", "é", loose));
  // Creating a node leaves it outside the tree; this call puts it after the text that child
  // already has.
  EXPECT_TRUE(parser.addChildToNode(loose, child));
  EXPECT_EQ(xmlOf(root),
            "<xmldata><child kind=\"x&amp;y\">a&lt;b &amp; \"c\"<loose>é</loose></child>"
            "<plain/><m>13</m><z>26</z></xmldata>");
  std::string value;
  // The string value of an element joins the texts of all its descendants, so that of loose
  // follows child's own.
  EXPECT_TRUE(parser.stringValueForXQuery("//child", value));
  EXPECT_EQ(value, "a<b & \"c\"é");
  // An empty map counts as a failure but, as the next check shows, leaves no log line.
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
  // The first line comes from the direct creation. The other two come from addChildToNode, which
  // adds its own line after that of the creation failing inside it.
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
  // The text with a zero byte is built with its length of 6; taken from the bare literal it would
  // end after nul and be valid.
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

// A map goes in whole or not at all, whichever entry is refused: before, the
// entries ahead of a refused one stayed in the document, and a refused entry
// ahead of an accepted last one was not even reported.
TEST_F(XMLParserTest, AMapWithARefusedEntryAddsNothing) {
  ASSERT_TRUE(load("<a><b>t</b></a>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  // The refused entry stands last in the first and fourth map, first in the second and in the
  // middle of the third and fifth, so accepted entries lie before it, after it or on both sides.
  // The fifth map is refused for a text one byte over kMaxXmlTextBytes.
  const Map refused[] = {
      {{"a", "1"}, {"b", "caf\xE9"}},
      {{"a", "\xC0\xAF"}, {"b", "2"}},
      {{"a", "1"}, {"p:b", "2"}, {"z", "3"}},
      {{"a", "1"}, {"b", std::string("x\0y", 3)}},
      {{"a", "1"}, {"b", std::string(BriselUtils::kMaxXmlTextBytes + 1, 'x')}, {"c", "3"}},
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
  // A colon is refused wherever it stands, even in xml:lang, whose prefix is always bound in XML:
  // these methods take plain local names.
  const std::string refused[] = {"p:e",      ":e", "e:", "xmlns",   "xmlns:p",
                                 "xml:lang", "1e", "",   "\xC0\xAF"};
  for (const std::string& name : refused) {
    void* created = nullptr;
    EXPECT_FALSE(parser.createNodeWithNameAndValue(name, "v", created)) << name;
    EXPECT_FALSE(parser.addChildToNode(name, "v", root)) << name;
    // The value could serve as a namespace name, so an accepted xmlns would really declare a
    // default namespace.
    EXPECT_FALSE(parser.addAttributeToNode(root, name, "urn:x")) << name;
    EXPECT_FALSE(parser.addMapToNode(root, Map{{name, "v"}})) << name;
  }
  EXPECT_EQ(xmlOf(root), "<a><b>t</b></a>");
  // A default namespace declared through an attribute would move every
  // element out of reach of the queries.
  EXPECT_TRUE(parser.nodeExistsXQuery("/a/b"));
}

TEST_F(XMLParserTest, PeerTextIsRepairedAndTheRepairLogged) {
  ASSERT_TRUE(load("<xmldata/>"));
  void* root = nullptr;
  ASSERT_TRUE(parser.getRootNode(root));
  void* made = nullptr;
  // Four bytes cannot stay, and each is replaced by a character of its own: two before the second
  // hyphen and two after it. The rest is kept.
  EXPECT_TRUE(parser.addChildWithPeerText("cpAPIkey", "id-\xE9\x01-\xC0\xAF", root, made));
  EXPECT_TRUE(parser.addChildWithPeerText("userGuid", "caf\xC3\xA9 <ok>", root));
  // Names are not repaired: p:e is refused with the same two lines that addChildToNode leaves.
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

}  // namespace
