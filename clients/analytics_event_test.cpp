#include "clients/analytics_event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using testhost::ChildElements;
using testhost::RootName;
using testhost::XmlElement;
using Attributes = std::vector<std::pair<std::string, std::string>>;

XmlElement Element(const std::string& name, const std::string& text, Attributes attributes = {}) {
  return XmlElement{name, text, std::move(attributes)};
}

XmlElement Param(const std::string& name, const std::string& value) {
  return Element("eventParam", value, {{"name", name}});
}

std::string Written(const Analytics::VXREvent& event) {
  std::string out;
  EXPECT_TRUE(event.toXMLString(out));
  return out;
}

TEST(VXREventTest, AddEventAttributeRefusesNullPointersOnly) {
  Analytics::VXREvent event;
  EXPECT_FALSE(event.addEventAttribute(nullptr, "v"));
  EXPECT_FALSE(event.addEventAttribute("n", nullptr));
  EXPECT_FALSE(event.addEventAttribute(nullptr, nullptr));
  EXPECT_TRUE(event.params.empty());
  EXPECT_TRUE(event.addEventAttribute("", ""));
  EXPECT_TRUE(event.addEventAttribute("n", "v"));
  EXPECT_TRUE(event.addEventAttribute("n", "w"));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"", ""}, {"n", "v"}, {"n", "w"}};
  EXPECT_EQ(event.params, expected);
}

TEST(VXREventTest, WritesFieldsInOrderAndOnlyTheNonEmptyOptionalOnes) {
  struct Case {
    const char* label;
    Analytics::VXREvent event;
    std::vector<XmlElement> children;
  };
  Analytics::VXREvent full;
  full.eventCode = "OBJ_CLICK";
  full.eventSubCode = "download";
  full.userGuid = "G-1";
  full.eventReqActionCode = "ACT";
  full.userTID = "T-9";
  full.blob = "free text";
  Analytics::VXREvent noGuid;
  noGuid.eventCode = "C";
  noGuid.eventSubCode = "S";
  noGuid.eventReqActionCode = "R";
  Analytics::VXREvent codeOnly;
  codeOnly.eventCode = "SEARCH";
  Analytics::VXREvent onlyBlob;
  onlyBlob.blob = "b";
  const std::vector<Case> cases = {
      {"default", {}, {Element("eventCode", ""), Element("eventParamData", "")}},
      {"code only", codeOnly, {Element("eventCode", "SEARCH"), Element("eventParamData", "")}},
      {"all fields",
       full,
       {Element("eventCode", "OBJ_CLICK"), Element("eventSubCode", "download"),
        Element("userGuid", "G-1"), Element("eventReqActionCode", "ACT"), Element("userTID", "T-9"),
        Element("blob", "free text"), Element("eventParamData", "")}},
      {"no guid",
       noGuid,
       {Element("eventCode", "C"), Element("eventSubCode", "S"), Element("eventReqActionCode", "R"),
        Element("eventParamData", "")}},
      {"only blob",
       onlyBlob,
       {Element("eventCode", ""), Element("blob", "b"), Element("eventParamData", "")}},
  };
  for (const Case& c : cases) {
    const std::string xml = Written(c.event);
    EXPECT_EQ(RootName(xml), "event") << c.label;
    EXPECT_EQ(ChildElements(xml), c.children) << c.label << "\n" << xml;
  }
}

TEST(VXREventTest, ParametersAreWrittenInOrderWithDuplicates) {
  Analytics::VXREvent event;
  event.eventCode = "FILTER";
  event.addEventAttribute("category", "icons");
  event.addEventAttribute("sort", "");
  event.addEventAttribute("category", "brushes");
  const std::string xml = Written(event);
  EXPECT_EQ(ChildElements(xml).size(), 2u) << xml;
  const std::vector<XmlElement> expected = {Param("category", "icons"), Param("sort", ""),
                                            Param("category", "brushes")};
  EXPECT_EQ(ChildElements(xml, "/event/eventParamData"), expected) << xml;
}

TEST(VXREventTest, MarkupInValuesAndNamesIsEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "a < b & c > d"},
      {"quote\"name", "</eventParam><injected/>"},
      {"apos'&amp;", "&lt;already&gt; ]]> <![CDATA[x]]>"},
      {"<tag attr=\"1\"/>", "tab\tnewline\n"},
  };
  Analytics::VXREvent event;
  event.eventCode = "<eventCode>&";
  event.blob = "\"quoted\" <blob/>";
  for (const auto& [name, value] : cases) event.addEventAttribute(name.c_str(), value.c_str());
  const std::string xml = Written(event);

  const std::vector<XmlElement> top = ChildElements(xml);
  ASSERT_EQ(top.size(), 3u) << xml;
  EXPECT_EQ(top[0], Element("eventCode", "<eventCode>&")) << xml;
  EXPECT_EQ(top[1], Element("blob", "\"quoted\" <blob/>")) << xml;
  std::vector<XmlElement> expected;
  for (const auto& [name, value] : cases) expected.push_back(Param(name, value));
  EXPECT_EQ(ChildElements(xml, "/event/eventParamData"), expected) << xml;
  EXPECT_EQ(xml.find("<injected"), std::string::npos) << xml;
}

TEST(VXREventTest, WritingTwiceGivesTheSameDocumentAndKeepsTheEvent) {
  Analytics::VXREvent event;
  event.eventCode = "C";
  event.addEventAttribute("n", "v");
  const std::string first = Written(event);
  EXPECT_EQ(Written(event), first);
  EXPECT_EQ(event.params.size(), 1u);
}

// A report or descriptor with a field XML cannot hold, fixed, optional or a
// parameter's name or value, is not written at all rather than without it.
TEST(VXREventTest, AFieldXmlCannotHoldWritesNothing) {
  struct Case {
    const char* label;
    std::function<bool(const std::string& bad, std::string& out)> write;
  };
  const std::vector<Case> cases = {
      {"event code",
       [](const std::string& bad, std::string& out) {
         Analytics::VXREvent event;
         event.eventCode = bad;
         return event.toXMLString(out);
       }},
      {"user guid",
       [](const std::string& bad, std::string& out) {
         Analytics::VXREvent event;
         event.eventCode = "C";
         event.userGuid = bad;
         return event.toXMLString(out);
       }},
      {"parameter value",
       [](const std::string& bad, std::string& out) {
         Analytics::VXREvent event;
         event.eventCode = "C";
         event.addEventAttribute("first", "1");
         event.params.emplace_back("second", bad);
         return event.toXMLString(out);
       }},
      {"parameter name",
       [](const std::string& bad, std::string& out) {
         Analytics::VXREvent event;
         event.eventCode = "C";
         event.params.emplace_back(bad, "1");
         return event.toXMLString(out);
       }},
      {"descriptor",
       [](const std::string& bad, std::string& out) {
         Analytics::ClientAppDescriptor descriptor;
         descriptor.clientAppVersion = bad;
         return descriptor.toXMLString(out);
       }},
  };
  for (const Case& c : cases) {
    for (const std::string bad : {"caf\xE9", "\xC0\xAF", "\x01"}) {
      std::string out = "kept";
      EXPECT_FALSE(c.write(bad, out)) << c.label;
      EXPECT_EQ(out, "kept") << c.label;
    }
  }
}

TEST(ClientAppDescriptorTest, WritesAllThreeFieldsInOrderEvenWhenEmpty) {
  struct Case {
    Analytics::ClientAppDescriptor descriptor;
    std::vector<std::pair<std::string, std::string>> children;
  };
  const std::vector<Case> cases = {
      {{"TessalyPanel", "3.1", "XELT"},
       {{"clientAppName", "TessalyPanel"}, {"clientAppVersion", "3.1"}, {"vxrPrefix", "XELT"}}},
      {{}, {{"clientAppName", ""}, {"clientAppVersion", ""}, {"vxrPrefix", ""}}},
      {{"a<b", "", "&\""},
       {{"clientAppName", "a<b"}, {"clientAppVersion", ""}, {"vxrPrefix", "&\""}}},
  };
  for (const Case& c : cases) {
    std::string xml;
    ASSERT_TRUE(c.descriptor.toXMLString(xml)) << c.descriptor.clientAppName;
    EXPECT_EQ(RootName(xml), "ClientAppDescriptor") << xml;
    EXPECT_EQ(testhost::ChildTexts(xml), c.children) << xml;
    EXPECT_TRUE(ChildElements(xml)[0].attributes.empty()) << xml;
  }
}

}  // namespace
