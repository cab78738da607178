#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/alerts_test_support.h"
#include "panel/localization_table_test_support.h"

namespace {

using alertstest::AlertsTest;
using alertstest::Line;
using alertstest::Pairs;
using alertstest::Strings;

const Pairs kPanelReceiver = {
    {"id", "TessalyPanel_BL"}, {"version", "1.0"}, {"instanceId", "panel-inst"}};

// Every field of the status-bar command but its payload.
void ExpectStatusBarCommand(const hosting::HostMessage& m, const std::string& name) {
  EXPECT_EQ(testhost::EnvelopeMismatches(
                m, paneltest::SentByPanel("Q7Container_UINative", name, true).onMainThread(false)),
            "")
      << name;
}

Pairs StatusBarFields(const std::string& message) {
  return {{"message", message},   {"progress", ""},
          {"actionText", ""},     {"imageType", "spinner"},
          {"actionType", "none"}, {"onActionMessage", ""},
          {"context", ""},        {"ActionReceiverClientInfo", "TessalyPanel_BL1.0panel-inst"}};
}

TEST_F(AlertsTest, StatusBarBeforeInitShowsASpinnerWithAnEmptyMessage) {
  for (const char* reply : {"true", "false"}) {
    host.answer("Q7Container_UINative", "ShowStatusBar", reply);
    EXPECT_EQ(send("ShowMoodshelfSyncStatusBar", "not read"), "Success") << reply;
    EXPECT_FALSE(lastAnswerOwned);
    ASSERT_EQ(host.messages().size(), 1u) << reply;
    const hosting::HostMessage& bar = host.messages()[0];
    ExpectStatusBarCommand(bar, "ShowStatusBar");
    EXPECT_EQ(testhost::RootName(bar.xmlData), "StatusBar");
    EXPECT_EQ(testhost::ChildTexts(bar.xmlData), StatusBarFields(""));
    EXPECT_EQ(testhost::ChildTexts(bar.xmlData, "/StatusBar/ActionReceiverClientInfo"),
              kPanelReceiver);
    EXPECT_EQ(log, std::vector<Line>{});
  }
}

TEST_F(AlertsTest, StatusBarAfterInitCarriesTheLocalizedMessage) {
  paneltest::AnswerLocalizationRequests(host, nullptr);
  deliver("Init", "<xmldata/>");
  const std::string expected =
      paneltest::Translated(std::string(alertstest::kKeyPrefix) + "MoodshelfSyncStatusBarMessage");

  EXPECT_EQ(send("ShowMoodshelfSyncStatusBar", ""), "Success");
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(testhost::ChildTexts(host.messages()[0].xmlData), StatusBarFields(expected));
}

TEST_F(AlertsTest, HideStatusBarIsSentWithoutAnEarlierShowAndAnswersSuccess) {
  for (const char* reply : {"true", ""}) {
    host.answer("Q7Container_UINative", "HideStatusBar", reply);
    EXPECT_EQ(send("HideMoodshelfSyncStatusBar", "<xmldata/>"), "Success") << reply;
    ASSERT_EQ(host.messages().size(), 1u) << reply;
    ExpectStatusBarCommand(host.messages()[0], "HideStatusBar");
    EXPECT_EQ(host.messages()[0].xmlData, "<container/>");
    EXPECT_EQ(log, std::vector<Line>{});
  }
}

}  // namespace
