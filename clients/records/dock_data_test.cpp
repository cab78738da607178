#include "clients/records/dock_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Children = std::vector<std::pair<std::string, std::string>>;

TEST(DockDataTest, DefaultRecordWritesShowCountTrueAndCountZero) {
  const std::string xml = DockData().toXmlString();
  EXPECT_EQ(testhost::RootName(xml), "Dock");
  EXPECT_EQ(testhost::ChildTexts(xml), (Children{{"showCount", "true"}, {"count", "0"}}));
}

TEST(DockDataTest, RoundTripKeepsEveryField) {
  struct Case {
    bool showCount;
    int count;
  };
  const std::vector<Case> cases = {{false, 7}, {true, -3}, {true, INT_MAX}, {false, INT_MIN}};
  for (const Case& c : cases) {
    DockData dock;
    dock.showCount = c.showCount;
    dock.count = c.count;
    const std::string xml = dock.toXmlString();
    DockData back(xml);
    EXPECT_EQ(back.showCount, c.showCount) << xml;
    EXPECT_EQ(back.count, c.count) << xml;
  }
}

TEST(DockDataTest, ReadsFieldsFromTheirElementTexts) {
  struct Case {
    std::string xml;
    bool showCount;
    int count;
  };
  const std::vector<Case> cases = {
      // An absent element counts as an empty text: false, not the default true.
      {"<Dock><count>5</count></Dock>", false, 5},
      {"<Dock/>", false, 0},
      {"<Dock><showCount>True</showCount><count>12abc</count></Dock>", false, 12},
      {"<Dock><showCount>1</showCount><count> -4</count></Dock>", false, -4},
      {"<Dock><showCount>true</showCount><count>x</count></Dock>", true, 0},
      // Another root: the absolute queries find nothing.
      {"<Other><showCount>true</showCount><count>9</count></Other>", false, 0},
  };
  for (const Case& c : cases) {
    DockData dock(c.xml);
    EXPECT_EQ(dock.showCount, c.showCount) << c.xml;
    EXPECT_EQ(dock.count, c.count) << c.xml;
  }
}

TEST(DockDataTest, TextThatIsNotXmlKeepsTheDefaults) {
  for (const std::string& text : {std::string(), std::string("count=5"), std::string("<Dock>")}) {
    DockData dock(text);
    EXPECT_TRUE(dock.showCount) << text;
    EXPECT_EQ(dock.count, 0) << text;
  }
}

}  // namespace
