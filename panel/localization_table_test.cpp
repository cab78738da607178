#include "panel/localization_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "panel/localization_table_test_support.h"
#include "panel/panel_test_support.h"

namespace {

using paneltest::FullKey;
using paneltest::LocalizationRow;
using TessalyUtils::localizationRows;

class LocalizationTableTest : public paneltest::PanelTest {
 protected:
  std::string textOf(const LocalizationRow& row) {
    if (row.member != nullptr) return processor().*row.member;
    auto entry = processor().localizedStrings.find(row.shortKey);
    return entry == processor().localizedStrings.end() ? "<no entry>" : entry->second;
  }

  std::vector<hosting::HostMessage> localizationRequests() const {
    std::vector<hosting::HostMessage> out;
    for (const hosting::HostMessage& m : host.messagesTo("LocManager_CoreExt")) {
      if (m.message == "LocalizeData") out.push_back(m);
    }
    return out;
  }

  // Every full key once, in lookup order.
  static std::vector<std::string> distinctFullKeys() {
    std::vector<std::string> keys;
    std::set<std::string> seen;
    for (const LocalizationRow& row : localizationRows()) {
      if (seen.insert(FullKey(row)).second) keys.push_back(FullKey(row));
    }
    return keys;
  }
};

TEST_F(LocalizationTableTest, SilentExtensionLeavesEveryTextAtItsDefault) {
  processor().initLocalization();

  for (const LocalizationRow& row : localizationRows()) {
    EXPECT_EQ(textOf(row), paneltest::Fallback(row)) << paneltest::Label(row);
  }
  EXPECT_EQ(processor().localizedStrings.size(), 65u);
  EXPECT_EQ(processor().tabName, "Tessaly");
  EXPECT_EQ(processor().localizedStrings["TessalyTabText"], "Tessaly");
  EXPECT_EQ(processor().localizedStrings["SortLabel"], "Sort");
  EXPECT_EQ(processor().localizedStrings["CloudErrorTitle"],
            "$$$/XELT/TessalyPanel/CloudErrorTitle");
  EXPECT_EQ(processor().searchResultHeader, "Results({0})");
}

TEST_F(LocalizationTableTest, AsksOncePerResourceInLookupOrder) {
  processor().initLocalization();

  const std::vector<hosting::HostMessage> requests = localizationRequests();
  std::vector<std::string> asked;
  for (const hosting::HostMessage& m : requests) {
    asked.push_back(testhost::ValueAt(m.xmlData, "/localize/localizeData/data"));
  }
  EXPECT_EQ(asked, distinctFullKeys());
  EXPECT_EQ(asked.size(), 89u);
  EXPECT_EQ(host.messages().size(), requests.size());

  ASSERT_FALSE(requests.empty());
  const hosting::HostMessage& first = requests.front();
  paneltest::ExpectSentByPanel(first, "LocManager_CoreExt", "LocalizeData", false);
  EXPECT_EQ(testhost::ChildTexts(first.xmlData),
            (std::vector<std::pair<std::string, std::string>>{
                {"appletID", "TessalyPanel_BL"},
                {"appletVersion", "1.0"},
                {"path", std::string(paneltest::kAppletDir) + "/resource/Dictionary"},
                {"localizeData", "$$$/XELT/TessalyPanel/TabName"}}));
}

TEST_F(LocalizationTableTest, TranslatedTextsReachEveryMemberAndEntry) {
  std::vector<std::string> asked;
  paneltest::AnswerLocalizationRequests(host, &asked);
  processor().initLocalization();

  for (const LocalizationRow& row : localizationRows()) {
    EXPECT_EQ(textOf(row), paneltest::Translated(FullKey(row))) << paneltest::Label(row);
  }
  // The tab text is asked for once and serves both of its places.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "$$$/XELT/TessalyPanel/TabName"), 1);
  EXPECT_EQ(processor().tabName, processor().localizedStrings["TessalyTabText"]);
}

TEST_F(LocalizationTableTest, SecondRunAsksNothingAndRestoresTheSameEntries) {
  paneltest::AnswerLocalizationRequests(host, nullptr);
  processor().initLocalization();
  const size_t requestsAfterFirstRun = localizationRequests().size();
  processor().localizedStrings["SortLabel"] = "changed";
  processor().tabName = "changed";

  processor().initLocalization();

  EXPECT_EQ(localizationRequests().size(), requestsAfterFirstRun);
  EXPECT_EQ(processor().localizedStrings.size(), 65u);
  EXPECT_EQ(processor().localizedStrings["SortLabel"],
            paneltest::Translated("$$$/XELT/TessalyPanel/SortMenu"));
  EXPECT_EQ(processor().tabName, paneltest::Translated("$$$/XELT/TessalyPanel/TabName"));
}

TEST_F(LocalizationTableTest, LogsItsEntryAtLevelTen) {
  processor().initLocalization();
  EXPECT_EQ(panelLog(10), std::vector<std::string>{"Inside initLocalization"});
  EXPECT_TRUE(panelLog(30).empty());
}

TEST_F(LocalizationTableTest, GetLocalizedDataSharesTheProcessorsCache) {
  processor().initLocalization();
  const size_t before = localizationRequests().size();

  // A cached resource answers from the cache whatever default the key carries.
  EXPECT_EQ(TessalyUtils::getLocalizedData("$$$/XELT/TessalyPanel/SortMenu=Other"), "Sort");
  EXPECT_EQ(localizationRequests().size(), before);

  EXPECT_EQ(TessalyUtils::getLocalizedData("$$$/XELT/TessalyPanel/HelpURL=https://help.test/"),
            "https://help.test/");
  const std::vector<hosting::HostMessage> requests = localizationRequests();
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(testhost::ValueAt(requests.back().xmlData, "/localize/localizeData/data"),
            "$$$/XELT/TessalyPanel/HelpURL");
}

TEST_F(LocalizationTableTest, GetLocalizedDataReturnsTheTranslation) {
  paneltest::AnswerLocalizationRequests(host, nullptr);
  EXPECT_EQ(TessalyUtils::getLocalizedData("$$$/XELT/TessalyPanel/CloudErrorDesc"),
            paneltest::Translated("$$$/XELT/TessalyPanel/CloudErrorDesc"));
}

}  // namespace
