#include "utils/xml_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/recording_logger.h"
#include "utils/xml_parser.h"
#include "utils/xml_text.h"

namespace {

using BriselUtils::XmlBuilder;
using BriselUtils::XMLParser;
using Texts = std::vector<std::pair<std::string, std::string>>;

// Name and text of each child of the root of `xml`, in order.
Texts ChildTexts(const std::string& xml) {
  XMLParser parser;
  Texts out;
  void* root = nullptr;
  if (!parser.initWithXMLString(xml) || !parser.getRootNode(root)) return out;
  int count = 0;
  void* list = parser.getChildrenNodeList(root, &count);
  for (int i = 0; i < count; ++i) {
    void* child = parser.getNodeAtIndexFromNodeList(list, i);
    std::string name;
    std::string text;
    if (!parser.getNodeTag(child, name)) continue;
    parser.getNodeValueAtIndexFromNodeList(list, i, text);
    out.emplace_back(name, text);
  }
  return out;
}

const std::string kRefusedTexts[] = {"caf\xE9", "\xC0\xAF", std::string("a\0b", 3), "\x01",
                                     "\xED\xA0\x80"};

// Whatever step of a document is refused, the document gives no text at all,
// and the steps after it add nothing.
TEST(XmlBuilderTest, ARefusedStepFailsTheWholeDocument) {
  struct Case {
    const char* label;
    std::function<void(XmlBuilder&, const std::string& bad)> refusedStep;
  };
  const std::vector<Case> cases = {
      {"own text", [](XmlBuilder& b, const std::string& bad) { b.add("field", bad); }},
      {"own text in a group",
       [](XmlBuilder& b, const std::string& bad) { b.add("field", bad, b.add("group", "")); }},
      {"name", [](XmlBuilder& b, const std::string&) { b.add("p:field", "1"); }},
      {"peer text under a refused name",
       [](XmlBuilder& b, const std::string& bad) { b.addPeerText("xmlns", bad); }},
      {"attribute value",
       [](XmlBuilder& b, const std::string& bad) {
         b.setAttribute(b.add("field", "1"), "id", bad);
       }},
      {"attribute on nothing",
       [](XmlBuilder& b, const std::string&) { b.setAttribute(nullptr, "id", "1"); }},
      {"attach of nothing", [](XmlBuilder& b, const std::string&) { b.attach(nullptr); }},
  };
  for (const Case& c : cases) {
    for (const std::string& bad : kRefusedTexts) {
      testhost::RecordingLogger log;
      XmlBuilder builder("<data/>", log.asArg());
      builder.add("first", "1");
      c.refusedStep(builder, bad);
      EXPECT_FALSE(builder.ok()) << c.label;
      EXPECT_EQ(builder.add("later", "2"), nullptr) << c.label;
      std::string out = "kept";
      EXPECT_FALSE(builder.text(out)) << c.label;
      EXPECT_EQ(out, "kept") << c.label;
      EXPECT_EQ(builder.text(), "") << c.label;
    }
  }
}

TEST(XmlBuilderTest, AWholeDocumentKeepsEveryPartInOrder) {
  XmlBuilder builder("<data/>");
  void* group = builder.add("group", "");
  builder.setAttribute(builder.add("inner", "a & <b>", group), "id", "x\"y");
  builder.addPeerText("peer", "fine");
  XMLParser other;
  void* otherRoot = nullptr;
  ASSERT_TRUE(other.initWithXMLString("<moved><k>v</k></moved>"));
  ASSERT_TRUE(other.getRootNode(otherRoot));
  builder.attach(otherRoot);
  EXPECT_TRUE(builder.addRootOf("<part>p</part>", group));
  ASSERT_TRUE(builder.ok());
  const std::string xml = builder.text();
  XMLParser again;
  ASSERT_TRUE(again.initWithXMLString(xml)) << xml;
  std::string value;
  EXPECT_TRUE(again.stringValueForXQuery("/data/group/inner[@id='x\"y']", value)) << xml;
  EXPECT_EQ(value, "a & <b>");
  EXPECT_EQ(ChildTexts(xml), (Texts{{"group", "a & <b>p"}, {"peer", "fine"}, {"moved", "v"}}));
}

// A part that is not a document is optional: it is left out, each step of the
// attempt logs its refusal, and the rest still goes.
TEST(XmlBuilderTest, AnOptionalPartThatIsNoDocumentLeavesTheRestWhole) {
  for (const std::string& part :
       {std::string(""), std::string("<a>"), std::string("text"), std::string("<a/>\0<b/>", 9)}) {
    testhost::RecordingLogger log;
    XmlBuilder builder("<data/>", log.asArg());
    builder.add("first", "1");
    EXPECT_FALSE(builder.addRootOf(part));
    EXPECT_TRUE(builder.ok());
    EXPECT_EQ(ChildTexts(builder.text()), (Texts{{"first", "1"}}));
    const std::vector<std::string> lines = log.messages();
    ASSERT_EQ(lines.size(), 3u) << part;
    EXPECT_EQ(lines[0].rfind("Error in initWithXMLString", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Error in getRootNode");
    EXPECT_EQ(lines[2], "Error in addChildToNode, newNode or node is null!");
  }
}

// A peer's text always gets in, repaired, with one level-20 line naming the
// element; a text that needs no repair logs nothing.
TEST(XmlBuilderTest, PeerTextIsRepairedAndTheRepairLoggedByName) {
  testhost::RecordingLogger log;
  XmlBuilder builder("<data/>", log.asArg());
  builder.addPeerText("accessToken", "tok\xE9n\x01");
  builder.addPeerText("plain", "a & <b>");
  ASSERT_TRUE(builder.ok());
  EXPECT_EQ(ChildTexts(builder.text()),
            (Texts{{"accessToken", "tok\xEF\xBF\xBDn\xEF\xBF\xBD"}, {"plain", "a & <b>"}}));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, 20);
  EXPECT_EQ(log.lines()[0].message,
            "Characters XML cannot hold were replaced in the text of accessToken");
}

TEST(XmlBuilderTest, ARootThatIsNoDocumentBuildsNothing) {
  XmlBuilder builder("<data>");
  EXPECT_FALSE(builder.ok());
  EXPECT_EQ(builder.root(), nullptr);
  EXPECT_EQ(builder.add("a", "1"), nullptr);
  EXPECT_EQ(builder.text(), "");
}

}  // namespace
