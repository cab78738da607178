#include "clients/records/notification_icon_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Children = std::vector<std::pair<std::string, std::string>>;
using IconType = NotificationIconData::NotificationIconType;

TEST(NotificationIconDataTest, DefaultRecordWritesNormalWithoutCount) {
  const std::string xml = NotificationIconData().toXmlString();
  EXPECT_EQ(testhost::RootName(xml), "NotificationIconData");
  EXPECT_EQ(testhost::ChildTexts(xml),
            (Children{{"iconType", "normal"}, {"showCount", "false"}, {"count", "0"}}));
}

TEST(NotificationIconDataTest, EveryIconTypeRoundTrips) {
  struct Case {
    IconType type;
    std::string text;
  };
  const std::vector<Case> cases = {
      {IconType::sync, "sync"},
      {IconType::syncerror, "syncerror"},
      {IconType::syncpaused, "syncpaused"},
      {IconType::offline, "offline"},
      {IconType::normal, "normal"},
  };
  for (const Case& c : cases) {
    NotificationIconData icon;
    icon.iconType = c.type;
    icon.showCount = true;
    icon.count = 42;
    const std::string xml = icon.toXmlString();
    EXPECT_EQ(testhost::ChildTexts(xml),
              (Children{{"iconType", c.text}, {"showCount", "true"}, {"count", "42"}}))
        << c.text;
    NotificationIconData back(xml);
    EXPECT_EQ(back.iconType, c.type) << c.text;
    EXPECT_TRUE(back.showCount) << c.text;
    EXPECT_EQ(back.count, 42) << c.text;
  }
}

TEST(NotificationIconDataTest, UnknownOrAbsentIconTypeReadsAsNormal) {
  const std::vector<std::string> cases = {
      "<NotificationIconData><iconType>normal</iconType></NotificationIconData>",
      "<NotificationIconData><iconType>Sync</iconType></NotificationIconData>",
      "<NotificationIconData><iconType> sync</iconType></NotificationIconData>",
      "<NotificationIconData><iconType/></NotificationIconData>",
      "<NotificationIconData><count>3</count></NotificationIconData>",
  };
  for (const std::string& xml : cases) {
    EXPECT_EQ(NotificationIconData(xml).iconType, IconType::normal) << xml;
  }
  EXPECT_EQ(NotificationIconData::getIconTypeFromString("warning"), IconType::normal);
}

TEST(NotificationIconDataTest, ValueOutsideTheEnumerationWritesNormal) {
  EXPECT_EQ(NotificationIconData::getStringOfIconType(static_cast<IconType>(5)), "normal");
  EXPECT_EQ(NotificationIconData::getStringOfIconType(static_cast<IconType>(-1)), "normal");
}

TEST(NotificationIconDataTest, MissingElementsGiveFalseAndZero) {
  NotificationIconData icon(
      "<NotificationIconData><iconType>offline</iconType>"
      "</NotificationIconData>");
  EXPECT_EQ(icon.iconType, IconType::offline);
  EXPECT_FALSE(icon.showCount);
  EXPECT_EQ(icon.count, 0);
  EXPECT_FALSE(NotificationIconData("<NotificationIconData><showCount>TRUE</showCount>"
                                    "</NotificationIconData>")
                   .showCount);
}

TEST(NotificationIconDataTest, TextThatIsNotXmlKeepsTheDefaults) {
  NotificationIconData icon("iconType=sync");
  EXPECT_EQ(icon.iconType, IconType::normal);
  EXPECT_FALSE(icon.showCount);
  EXPECT_EQ(icon.count, 0);
}

}  // namespace
