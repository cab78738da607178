#include "clients/records/action_receiver_client_info.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;

ActionReceiverClientInfo Make(const std::string& id, const std::string& version,
                              const std::string& instanceId) {
  ActionReceiverClientInfo receiver;
  receiver.id = id;
  receiver.version = version;
  receiver.instanceId = instanceId;
  return receiver;
}

ActionReceiverClientInfo Read(const std::string& xml, ActionReceiverClientInfo start = {}) {
  RecordXml::Reader reader(xml);
  readActionReceiverClientInfo(reader, start);
  return start;
}

TEST(ActionReceiverClientInfoTest, AppendsGroupWithThreeChildrenInOrder) {
  RecordXml::Writer writer("<Record/>");
  writer.addText("before", "x");
  appendActionReceiverClientInfo(writer, Make("App_BL", "1.0", "7"));
  std::string xml = writer.text();

  EXPECT_EQ(testhost::ChildTexts(xml),
            (Texts{{"before", "x"}, {"ActionReceiverClientInfo", "App_BL1.07"}}));
  EXPECT_EQ(testhost::ChildTexts(xml, "/Record/ActionReceiverClientInfo"),
            (Texts{{"id", "App_BL"}, {"version", "1.0"}, {"instanceId", "7"}}));
}

TEST(ActionReceiverClientInfoTest, EmptyReceiverStillWritesThreeEmptyChildren) {
  RecordXml::Writer writer("<Record/>");
  appendActionReceiverClientInfo(writer, ActionReceiverClientInfo());
  EXPECT_EQ(testhost::ChildTexts(writer.text(), "/Record/ActionReceiverClientInfo"),
            (Texts{{"id", ""}, {"version", ""}, {"instanceId", ""}}));
}

TEST(ActionReceiverClientInfoTest, AppendsUnderGivenParent) {
  RecordXml::Writer writer("<Record/>");
  void* group = writer.addGroup("inner");
  appendActionReceiverClientInfo(writer, Make("a", "b", "c"), group);
  EXPECT_EQ(testhost::ValueAt(writer.text(), "/Record/inner/ActionReceiverClientInfo/version"),
            "b");
}

TEST(ActionReceiverClientInfoTest, ReadsFromAnyDepthAndFirstMatchWins) {
  struct Case {
    std::string xml;
    ActionReceiverClientInfo expected;
  };
  const std::vector<Case> cases = {
      {"<Other><deep><ActionReceiverClientInfo><id>i</id><version>v</version>"
       "<instanceId>n</instanceId></ActionReceiverClientInfo></deep></Other>",
       Make("i", "v", "n")},
      // The first element in document order wins, field by field.
      {"<R><ActionReceiverClientInfo><id>first</id></ActionReceiverClientInfo>"
       "<ActionReceiverClientInfo><id>second</id><version>2</version>"
       "<instanceId>9</instanceId></ActionReceiverClientInfo></R>",
       Make("first", "2", "9")},
      {"<R><ActionReceiverClientInfo><id>&lt;b&gt;&amp;\"x\"</id><version><![CDATA[<v/>]]>"
       "</version><instanceId/></ActionReceiverClientInfo></R>",
       Make("<b>&\"x\"", "<v/>", "")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.xml), c.expected) << c.xml;
  }
}

TEST(ActionReceiverClientInfoTest, MissingFieldsAndNonXmlLeaveReceiverUnchanged) {
  const ActionReceiverClientInfo start = Make("keep-id", "keep-version", "keep-instance");
  const std::vector<std::pair<std::string, ActionReceiverClientInfo>> cases = {
      {"not xml", start},
      {"", start},
      {"<R><id>loose</id></R>", start},
      {"<R><ActionReceiverClientInfo><version>3</version></ActionReceiverClientInfo></R>",
       Make("keep-id", "3", "keep-instance")},
  };
  for (const auto& [xml, expected] : cases) {
    EXPECT_EQ(Read(xml, start), expected) << xml;
  }
}

TEST(ActionReceiverClientInfoTest, MarkupInTextsRoundTrips) {
  const ActionReceiverClientInfo receiver = Make("<id>&amp;", "]]>", "\"'\xC3\xA9");
  RecordXml::Writer writer("<Record/>");
  appendActionReceiverClientInfo(writer, receiver);
  EXPECT_EQ(Read(writer.text()), receiver);
}

}  // namespace
