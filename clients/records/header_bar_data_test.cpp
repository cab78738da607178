#include "clients/records/header_bar_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Children = std::vector<std::pair<std::string, std::string>>;
using Map = std::map<std::string, std::string>;

TEST(HeaderBarDataTest, DefaultRecordWritesTheNamedFieldsInOrder) {
  const std::string xml = HeaderBarData().toXmlString();
  EXPECT_EQ(testhost::RootName(xml), "HeaderBar");
  EXPECT_EQ(testhost::ChildTexts(xml), (Children{{"progress", ""},
                                                 {"showButton", "false"},
                                                 {"buttonText", ""},
                                                 {"glowIcon", "false"},
                                                 {"color", "0"},
                                                 {"headerBarState", "0"}}));
}

TEST(HeaderBarDataTest, DataEntriesComeFirstInKeyOrder) {
  HeaderBarData bar;
  bar.data = {{"zeta", "z"}, {"Alpha", "A"}, {"actionMessage", "OnHeaderClick"}};
  bar.progress = "50%";
  bar.showButton = true;
  bar.buttonText = "Stop";
  bar.glowIcon = true;
  bar.color = 0xff00;
  bar.headerBarState = 3;
  EXPECT_EQ(testhost::ChildTexts(bar.toXmlString()), (Children{{"Alpha", "A"},
                                                               {"actionMessage", "OnHeaderClick"},
                                                               {"zeta", "z"},
                                                               {"progress", "50%"},
                                                               {"showButton", "true"},
                                                               {"buttonText", "Stop"},
                                                               {"glowIcon", "true"},
                                                               {"color", "65280"},
                                                               {"headerBarState", "3"}}));
}

TEST(HeaderBarDataTest, RoundTripKeepsEveryFieldAndFillsData) {
  HeaderBarData bar;
  bar.data = {{"actionMessage", "OnHeaderClick"}};
  bar.progress = "3 of 5 <files> & more";
  bar.showButton = true;
  bar.buttonText =
      "Ca\xC3\xB1"
      "cel \"now\"";
  bar.glowIcon = true;
  bar.color = -12;
  bar.headerBarState = 2;
  HeaderBarData back(bar.toXmlString());
  EXPECT_EQ(back.progress, bar.progress);
  EXPECT_TRUE(back.showButton);
  EXPECT_EQ(back.buttonText, bar.buttonText);
  EXPECT_TRUE(back.glowIcon);
  EXPECT_EQ(back.color, -12);
  EXPECT_EQ(back.headerBarState, 2);
  EXPECT_EQ(back.data, (Map{{"actionMessage", "OnHeaderClick"},
                            {"progress", bar.progress},
                            {"showButton", "true"},
                            {"buttonText", bar.buttonText},
                            {"glowIcon", "true"},
                            {"color", "-12"},
                            {"headerBarState", "2"}}));
}

TEST(HeaderBarDataTest, ReadingTakesEveryChildIntoData) {
  HeaderBarData bar("<HeaderBar><actionMessage>Go</actionMessage><color>12</color></HeaderBar>");
  EXPECT_EQ(bar.data, (Map{{"actionMessage", "Go"}, {"color", "12"}}));
  EXPECT_EQ(bar.color, 12);
  EXPECT_TRUE(bar.hasActionReceiver());
  EXPECT_EQ(bar.getData("actionMessage"), "Go");
  EXPECT_EQ(bar.getData("absent"), "");
  EXPECT_EQ(&bar.getData("absent"), &HeaderBarData().getData("other"));
  // Absent elements: texts stay empty, flags false, numbers 0.
  EXPECT_EQ(bar.progress, "");
  EXPECT_FALSE(bar.showButton);
  EXPECT_EQ(bar.buttonText, "");
  EXPECT_FALSE(bar.glowIcon);
  EXPECT_EQ(bar.headerBarState, 0);
}

TEST(HeaderBarDataTest, DataComesFromTheRootWhateverItsName) {
  HeaderBarData bar("<Other><actionMessage>Go</actionMessage><progress>9</progress></Other>");
  EXPECT_EQ(bar.data, (Map{{"actionMessage", "Go"}, {"progress", "9"}}));
  EXPECT_TRUE(bar.hasActionReceiver());
  EXPECT_EQ(bar.progress, "");
}

TEST(HeaderBarDataTest, ActionReceiverNeedsANonEmptyActionMessage) {
  struct Case {
    std::string xml;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"<HeaderBar><actionMessage>Go</actionMessage></HeaderBar>", true},
      {"<HeaderBar><actionMessage/></HeaderBar>", false},
      {"<HeaderBar><actionmessage>Go</actionmessage></HeaderBar>", false},
      {"<HeaderBar/>", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeaderBarData(c.xml).hasActionReceiver(), c.expected) << c.xml;
}

TEST(HeaderBarDataTest, DataKeyNamedLikeAFieldWritesTwoElements) {
  HeaderBarData bar;
  bar.data = {{"progress", "from data"}};
  bar.progress = "from field";
  const Children children = testhost::ChildTexts(bar.toXmlString());
  ASSERT_GE(children.size(), 2u);
  EXPECT_EQ(children[0], (std::pair<std::string, std::string>{"progress", "from data"}));
  EXPECT_EQ(children[1], (std::pair<std::string, std::string>{"progress", "from field"}));
  // Reading takes the first element for both.
  HeaderBarData back(bar.toXmlString());
  EXPECT_EQ(back.progress, "from data");
  EXPECT_EQ(back.getData("progress"), "from data");
}

TEST(HeaderBarDataTest, StateTextsOtherThanTheFourDigitsReadAsZero) {
  struct Case {
    std::string text;
    int state;
  };
  const std::vector<Case> cases = {{"0", 0},  {"1", 1},  {"2", 2},  {"3", 3}, {"4", 0},
                                   {"01", 0}, {" 2", 0}, {"-1", 0}, {"", 0},  {"2x", 0}};
  for (const Case& c : cases) {
    HeaderBarData bar("<HeaderBar><headerBarState>" + c.text + "</headerBarState></HeaderBar>");
    EXPECT_EQ(bar.headerBarState, c.state) << c.text;
  }
}

TEST(HeaderBarDataTest, StateOutsideTheFourValuesWritesZero) {
  for (int state : {4, -1, 10}) {
    HeaderBarData bar;
    bar.headerBarState = state;
    EXPECT_EQ(testhost::ValueAt(bar.toXmlString(), "/HeaderBar/headerBarState"), "0") << state;
  }
}

TEST(HeaderBarDataTest, DataKeysThatAreNotXmlNamesAreLeftOut) {
  HeaderBarData bar;
  bar.data = {{"", "empty"}, {"1st", "digit"}, {"ok", "kept"}};
  const Children children = testhost::ChildTexts(bar.toXmlString());
  ASSERT_FALSE(children.empty());
  EXPECT_EQ(children[0], (std::pair<std::string, std::string>{"ok", "kept"}));
  EXPECT_EQ(children.size(), 7u);
}

// Fields named in any script the XML parser reads come back out: here a
// Romanian name with s and t under a comma.
TEST(HeaderBarDataTest, DataNamedInAnyLanguageIsWrittenBack) {
  const std::string name =
      "\xC3\xAEn\xC8\x99tiin\xC8\x9B"
      "are";
  HeaderBarData bar("<HeaderBar><" + name + ">3</" + name + "></HeaderBar>");
  ASSERT_EQ(bar.getData(name), "3");
  const Children children = testhost::ChildTexts(bar.toXmlString());
  ASSERT_FALSE(children.empty());
  EXPECT_EQ(children[0], (std::pair<std::string, std::string>{name, "3"}));
  EXPECT_EQ(HeaderBarData(bar.toXmlString()).getData(name), "3");
}

// A payload may carry namespaced children; the record reads them into `data`
// under their prefixed names, which cannot name an element of their own.
TEST(HeaderBarDataTest, NamespacedChildrenReadBackAreLeftOutWhenWritten) {
  HeaderBarData bar(
      "<HeaderBar xmlns:p=\"urn:p\"><p:extra>1</p:extra><actionMessage>Go</actionMessage>"
      "<progress>50%</progress></HeaderBar>");
  EXPECT_EQ(bar.getData("p:extra"), "1");
  bar.data["xmlns"] = "urn:default";
  const std::string xml = bar.toXmlString();
  const Children children = testhost::ChildTexts(xml);
  ASSERT_FALSE(children.empty()) << xml;
  EXPECT_EQ(children[0], (std::pair<std::string, std::string>{"actionMessage", "Go"}));
  const HeaderBarData again(xml);
  EXPECT_EQ(again.progress, "50%") << xml;
  EXPECT_EQ(again.getData("actionMessage"), "Go") << xml;
  EXPECT_EQ(again.data.count("p:extra"), 0u) << xml;
}

TEST(HeaderBarDataTest, DataValueXmlCannotHoldFailsTheWholeRecord) {
  HeaderBarData bar;
  bar.data = {{"actionMessage",
               "On\xC0\xAF"
               "Click"},
              {"ok", "kept"}};
  EXPECT_EQ(bar.toXmlString(), "");
}

TEST(HeaderBarDataTest, TextThatIsNotXmlKeepsTheDefaults) {
  HeaderBarData bar("<HeaderBar><progress>1</HeaderBar>");
  EXPECT_TRUE(bar.data.empty());
  EXPECT_EQ(bar.progress, "");
  EXPECT_EQ(bar.color, 0);
  EXPECT_FALSE(bar.hasActionReceiver());
}

}  // namespace
