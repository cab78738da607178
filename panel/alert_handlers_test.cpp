/*
 * Delivers alert messages to a started panel and checks what comes back, which messages the host
 * receives and in what order, and what is logged. What `road()` and `log` hold is compared after a
 * `send` and covers that one delivery, so expectations after a second `send` list just its own
 * effects. Handlers are tied together by state that outlives a message: `pendingFreeUserRequest`
 * is filled by the unauthorized-download message and read when the dialog's answer arrives, and a
 * looked-up page address is reused. Where the order of calls matters, one test therefore sends
 * several messages in sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/alerts_test_support.h"
#include "panel/panel_config.h"

namespace {

using alertstest::AlertsTest;
using alertstest::Line;
using alertstest::Localized;
using alertstest::Opened;
using alertstest::Pairs;
using alertstest::Panel;
using alertstest::Strings;
using downloadtest::Processor;
using paneltest::ExpectSentByPanel;

// The category and the asset id come out in events joined as "icons,A7"; the reason has no place
// in the event but must survive in the kept text, which is compared whole.
const char kKept[] =
    "<xmldata><assetId>A7</assetId><category>icons</category><reason>plan</reason></xmldata>";
const char kFreeUserEvent[] = "XELT_ASSETS_TESSALY_FREEUSERS_NOTIFICATION";

// The answer is pasted in without escaping, so pass plain text. An empty argument gives an empty
// `response` element, which counts as malformed.
std::string FreeUserAnswer(const std::string& answer) {
  return "<xmldata><response>" + answer + "</response></xmldata>";
}

// The text is rewritten when its first `T` has two dashes before it: what precedes that `T` is
// split into year, month and day and put back as month/day/year, and the rest is dropped. The
// parts are not checked as numbers.
TEST(FormatDateString, ReordersYearMonthDayBeforeTheTimeAndLeavesOtherTextsAlone) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // The first six rows are rewritten, the last five stay as they are. "x-y-zTand-more-T" is cut at
  // the first `T`, leaving x, y, z and so "y/z/x". Empty parts are kept: "2015--T" has no month
  // and no day and gives "//2015". "2015-06T30" stays because just one dash comes before the `T`.
  const Case cases[] = {
      {"2015-06-30T10:00:00Z", "06/30/2015"},
      {"2015-6-3T1", "6/3/2015"},
      {"2015-06-30T", "06/30/2015"},
      {"x-y-zTand-more-T", "y/z/x"},
      {"-06-30T00", "06/30/"},
      {"2015--T", "//2015"},
      {"2015-06-30", "2015-06-30"},
      {"2015-06T30", "2015-06T30"},
      {"2015T06-30", "2015T06-30"},
      {"20150630", "20150630"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The function changes its argument in place, so it needs a string of its own and not the
    // literal from the table.
    std::string date = c.input;
    TessalyAppBLMessageProcessor::formatDateString(date);
    EXPECT_EQ(date, c.expected) << c.input;
  }
}

TEST_F(AlertsTest, UnauthorizedDownloadKeepsThePayloadAndShowsTheMembershipDialog) {
  host.answer("TessalyPanel_UI", "ShowFreeUserDialog", "<shown/>");
  // The dialog's own reply, "<shown/>", must not leak into the answer, which stays empty.
  EXPECT_EQ(send("ErrorDownloadUnauthorized", kKept), "");
  EXPECT_FALSE(lastAnswerOwned);
  EXPECT_EQ(road(), Strings{"TessalyPanel_UI ShowFreeUserDialog"});
  const hosting::HostMessage dialog = sent("ShowFreeUserDialog");
  ExpectSentByPanel(dialog, "TessalyPanel_UI", "ShowFreeUserDialog", false);
  // The dialog gets a fixed document. The payload goes nowhere yet; it waits in the member until
  // the user answers.
  EXPECT_EQ(dialog.xmlData, "<data/>");
  EXPECT_EQ(log, std::vector<Line>{});
  EXPECT_EQ(processor().pendingFreeUserRequest, kKept);

  // Keeping does not parse: text that is not XML is stored as it came, replaces the earlier
  // request and still brings up the dialog.
  EXPECT_EQ(send("ErrorDownloadUnauthorized", "not xml"), "");
  EXPECT_EQ(road(), Strings{"TessalyPanel_UI ShowFreeUserDialog"});
  EXPECT_EQ(processor().pendingFreeUserRequest, "not xml");
}

TEST_F(AlertsTest, FreeUserAnswerThatIsMalformedChangesNothing) {
  // Five ways to have no answer: text that is not XML, an empty payload, a missing element, an
  // empty element, and `Response` with a capital, since XML names are case-sensitive.
  const std::string malformed[] = {"not xml", "", "<xmldata/>", FreeUserAnswer(""),
                                   "<xmldata><Response>Learn</Response></xmldata>"};
  // Set once before the loop, so a pass that emptied or replaced the request would also fail the
  // passes after it.
  processor().pendingFreeUserRequest = kKept;
  for (const std::string& payload : malformed) {
    EXPECT_EQ(send("AlertResponseFreeUser", payload), "<error/>") << payload;
    EXPECT_EQ(road(), Strings{}) << payload;
    // The parser may complain about a bad payload, but no other component may log. With an empty
    // log the loop checks nothing, which is accepted too.
    for (const Line& line : log) EXPECT_EQ(line.component, "XMLParser") << payload << " " << line;
    EXPECT_EQ(processor().pendingFreeUserRequest, kKept) << payload;
  }
}

TEST_F(AlertsTest, LearnCountsTheAnswerOpensThePlansPageAndKeepsTheRequest) {
  host.answer("Q7Container_BL", "LaunchQDMJumpURL", "jumped");
  processor().pendingFreeUserRequest = kKept;

  EXPECT_EQ(send("AlertResponseFreeUser", FreeUserAnswer("Learn")), "jumped");
  EXPECT_TRUE(lastAnswerOwned);
  // The order counts: the event goes out first, then the address is looked up, then the page is
  // opened. With no dictionary entry the built-in address is used.
  EXPECT_EQ(road(), (Strings{"Analytics_CoreExt xelt.analytics.vxr.sendEvent",
                             Localized("UpgradeNowURL"), Opened(TessalyConfig::kUpgradeNowURL)}));
  const downloadtest::Event event = downloadtest::ReadEvent(sent("xelt.analytics.vxr.sendEvent"));
  EXPECT_EQ(event.code, kFreeUserEvent);
  EXPECT_EQ(event.params, (Pairs{{"XELT_ASSETS_TESSALY_FREEUSERS_NOTIFICATION_PVALUE", "Learn"},
                                 {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "icons,A7"}}));
  // Compares the whole envelope; this command is expected with the main-thread setting turned off.
  EXPECT_EQ(
      testhost::EnvelopeMismatches(
          sent("LaunchQDMJumpURL"),
          paneltest::SentByPanel("Q7Container_BL", "LaunchQDMJumpURL", false).onMainThread(false)),
      "");
  EXPECT_EQ(log, std::vector<Line>{});
  // Learn leaves the request in place because the dialog can be answered again after the visit to
  // the plans page, and that answer needs the asset for its event.
  EXPECT_EQ(processor().pendingFreeUserRequest, kKept);

  // Back from the plans page: the second answer is still counted, then the
  // request goes; the address is not asked for again.
  EXPECT_EQ(send("AlertResponseFreeUser", FreeUserAnswer("Close")), "");
  EXPECT_FALSE(lastAnswerOwned);
  EXPECT_EQ(road(), Strings{"Analytics_CoreExt xelt.analytics.vxr.sendEvent"});
  EXPECT_EQ(downloadtest::ReadEvent(sent("xelt.analytics.vxr.sendEvent")).params,
            (Pairs{{"XELT_ASSETS_TESSALY_FREEUSERS_NOTIFICATION_PVALUE", "Close"},
                   {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "icons,A7"}}));
  EXPECT_EQ(processor().pendingFreeUserRequest, "");

  // Close emptied the member, so this Learn has no event before it, and the remembered address
  // leaves the opening as the single step.
  EXPECT_EQ(send("AlertResponseFreeUser", FreeUserAnswer("Learn")), "jumped");
  EXPECT_EQ(road(), Strings{Opened(TessalyConfig::kUpgradeNowURL)});
}

TEST_F(AlertsTest, FreeUserAnswersWithoutAKeptRequestSendNoEvent) {
  struct Case {
    const char* answer;
    Strings road;
    const char* reply;
  };
  // Answers are matched with case: "learn" opens nothing and is treated like any other answer. The
  // proper "Learn" stands in one row, as a repeat would find the address already known and lack
  // the lookup step.
  const Case cases[] = {
      {"Learn", {Localized("UpgradeNowURL"), Opened(TessalyConfig::kUpgradeNowURL)}, "jumped"},
      {"learn", {}, ""},
      {"Cancel", {}, ""},
  };
  host.answer("Q7Container_BL", "LaunchQDMJumpURL", "jumped");
  for (const Case& c : cases) {
    EXPECT_EQ(send("AlertResponseFreeUser", FreeUserAnswer(c.answer)), c.reply) << c.answer;
    EXPECT_EQ(road(), c.road) << c.answer;
    EXPECT_EQ(log, std::vector<Line>{}) << c.answer;
  }
}

// A missing category is replaced by "all_categories", giving "all_categories,A9". The answer is
// recorded as given, even one such as "Upgrade" that opens no page.
TEST_F(AlertsTest, KeptRequestWithoutCategoryIsCountedUnderAllCategories) {
  processor().pendingFreeUserRequest = "<xmldata><assetId>A9</assetId></xmldata>";
  send("AlertResponseFreeUser", FreeUserAnswer("Upgrade"));
  EXPECT_EQ(downloadtest::ReadEvent(sent("xelt.analytics.vxr.sendEvent")).params,
            (Pairs{{"XELT_ASSETS_TESSALY_FREEUSERS_NOTIFICATION_PVALUE", "Upgrade"},
                   {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "all_categories,A9"}}));
}

TEST_F(AlertsTest, SilentContainerGivesLearnAndCustomerSupportAnEmptyAnswer) {
  EXPECT_EQ(send("AlertResponseFreeUser", FreeUserAnswer("Learn")), "");
  EXPECT_FALSE(lastAnswerOwned);
  EXPECT_EQ(send("ErrorTessalyCustomerSupportClicked", ""), "");
  EXPECT_FALSE(lastAnswerOwned);
  // Covers the customer-support message alone; the steps of Learn belonged to the delivery before
  // it.
  EXPECT_EQ(road(), (Strings{Localized("ContactCustomerSupportURL"),
                             Opened(TessalyConfig::kContactCustomerSupportURL)}));
}

TEST_F(AlertsTest, DictionaryAddressesWinOverTheDefaults) {
  // Keys must carry the full prefix, because the host looks up exactly the key in the request.
  // Fill the dictionary before the first send: an address already looked up is not requested
  // again.
  dictionary[std::string(alertstest::kKeyPrefix) + "UpgradeNowURL"] = "https://plans.test/de";
  dictionary[std::string(alertstest::kKeyPrefix) + "ContactCustomerSupportURL"] =
      "https://support.test/de?a=1&b=2";
  host.answer("Q7Container_BL", "LaunchQDMJumpURL", "jumped");

  EXPECT_EQ(send("AlertResponseFreeUser", FreeUserAnswer("Learn")), "jumped");
  EXPECT_EQ(road(), (Strings{Localized("UpgradeNowURL"), Opened("https://plans.test/de")}));
  // The customer-support handler works the same whether its payload is an unrelated document or
  // empty. The `&` in the address must reach the container as a bare character, though the
  // dictionary's answer travels as XML.
  EXPECT_EQ(send("ErrorTessalyCustomerSupportClicked", "<anything/>"), "jumped");
  EXPECT_EQ(road(), (Strings{Localized("ContactCustomerSupportURL"),
                             Opened("https://support.test/de?a=1&b=2")}));
  // The dictionary is asked once per resource for the life of the process.
  EXPECT_EQ(send("ErrorTessalyCustomerSupportClicked", ""), "jumped");
  EXPECT_EQ(road(), Strings{Opened("https://support.test/de?a=1&b=2")});
}

TEST_F(AlertsTest, StorageLimitOpensTheArchivedFilesPageAndDropsTheReply) {
  host.answer("Q7Container_BL", "LaunchQDMJumpURL", "jumped");
  // The payload is not parsed, so "not xml" leaves no log line. Unlike Learn and customer support,
  // this handler answers empty even though the container replied "jumped".
  EXPECT_EQ(send("AlertResponseStorageLimitReached", "not xml"), "");
  EXPECT_FALSE(lastAnswerOwned);
  EXPECT_EQ(road(), (Strings{Localized("ViewArchivedFilesUrl"),
                             Opened(TessalyConfig::kViewArchivedFilesURL)}));
  EXPECT_EQ(log, std::vector<Line>{});
}

class DownloadLimitTest : public AlertsTest {
 protected:
  // Call it after a `send` that should have shown the dialog. It checks the envelope and the root
  // element, then returns the child elements as name and text in document order.
  Pairs dialogTexts() {
    const hosting::HostMessage dialog = sent("DownloadLimitReachedDialog");
    ExpectSentByPanel(dialog, "TessalyPanel_UI", "DownloadLimitReachedDialog", false);
    EXPECT_EQ(testhost::RootName(dialog.xmlData), "xmldata");
    return testhost::ChildTexts(dialog.xmlData);
  }
};

TEST_F(DownloadLimitTest, FillsTheLimitIntoBothTextsAndTheReformattedDateIntoTheDescription) {
  // `{0}` stands for the limit and is replaced wherever it occurs, twice in this header. `{1}`
  // stands for the date, already turned into month/day/year.
  dictionary[std::string(alertstest::kKeyPrefix) + "DownloadLimitDlgHeader"] =
      "Limit of {0} reached ({0})";
  dictionary[std::string(alertstest::kKeyPrefix) + "DownloadLimitDlgDesc"] =
      "{0} downloads <until> {1} & after";
  EXPECT_EQ(send("ErrorDownloadLimitReached",
                 "<xmldata><limit>5</limit><date>2015-06-30T10:00:00Z</date></xmldata>"),
            "");
  EXPECT_FALSE(lastAnswerOwned);
  EXPECT_EQ(road(), (Strings{Localized("DownloadLimitDlgHeader"), Localized("DownloadLimitDlgDesc"),
                             "TessalyPanel_UI DownloadLimitReachedDialog"}));
  // The angle brackets and the ampersand must come back unchanged, which shows that the texts are
  // escaped when written into the dialog's XML.
  EXPECT_EQ(dialogTexts(),
            (Pairs{{"downloadLimitDlgHeader", "Limit of 5 reached (5)"},
                   {"downloadLimitDlgDesc", "5 downloads <until> 06/30/2015 & after"}}));
  EXPECT_EQ(log, std::vector<Line>{});
}

TEST_F(DownloadLimitTest, WithoutDictionaryTextsTheKeyNamesAreShown) {
  struct Case {
    const char* payload;
    std::vector<Line> log;
  };
  // The key names contain no placeholders, so neither value shows. With another root element both
  // queries miss, and the log has one line for the limit and then one for the date.
  const Case cases[] = {
      {"<xmldata><limit>5</limit><date>2015-06-30</date></xmldata>", {}},
      {"<other><limit>5</limit></other>",
       {downloadtest::XmlQueryMiss("xmldata/limit"), downloadtest::XmlQueryMiss("xmldata/date")}},
  };
  for (const Case& c : cases) {
    send("ErrorDownloadLimitReached", c.payload);
    EXPECT_EQ(dialogTexts(), (Pairs{{"downloadLimitDlgHeader", "DownloadLimitDlgHeader"},
                                    {"downloadLimitDlgDesc", "DownloadLimitDlgDesc"}}))
        << c.payload;
    EXPECT_EQ(log, c.log) << c.payload;
  }
}

TEST_F(DownloadLimitTest, PayloadThatIsNotXmlStillShowsTheDialogWithEmptyValues) {
  dictionary[std::string(alertstest::kKeyPrefix) + "DownloadLimitDlgHeader"] = "[{0}]";
  dictionary[std::string(alertstest::kKeyPrefix) + "DownloadLimitDlgDesc"] = "[{0}|{1}]";
  // Unlike the free-user answer, a payload that cannot be read does not stop this handler: both
  // values become empty, so "[{0}|{1}]" turns into "[|]".
  EXPECT_EQ(send("ErrorDownloadLimitReached", "limit=5"), "");
  EXPECT_EQ(dialogTexts(),
            (Pairs{{"downloadLimitDlgHeader", "[]"}, {"downloadLimitDlgDesc", "[|]"}}));
  for (const Line& line : log) EXPECT_EQ(line.component, "XMLParser") << line;
}

TEST_F(AlertsTest, NoNetworkAsksTheContainerForAModalWarningAlertThatCallsBack) {
  host.answer("Q7Container_BL", "ShowAlert", "false");
  // The container's "false" is dropped, and the payload plays no part.
  EXPECT_EQ(send("ErrorNoNetwork", "not read"), "");
  EXPECT_FALSE(lastAnswerOwned);
  EXPECT_EQ(road(), Strings{"Q7Container_BL ShowAlert"});
  const hosting::HostMessage alert = sent("ShowAlert");
  EXPECT_EQ(
      testhost::EnvelopeMismatches(
          alert, paneltest::SentByPanel("Q7Container_BL", "ShowAlert", false).onMainThread(false)),
      "");
  EXPECT_EQ(testhost::RootName(alert.xmlData), "AlertData");
  // The client info shows the text of its three children run together: "TessalyPanel_BL", "1.0"
  // and "panel-inst". The next check reads them apart.
  EXPECT_EQ(testhost::ChildTexts(alert.xmlData),
            (Pairs{{"showIcon", "true"},
                   {"iconType", "warn"},
                   {"titleText", ""},
                   {"alertText", ""},
                   {"isModal", "true"},
                   {"onActionMessage", "NoInternetScrimClick"},
                   {"context", ""},
                   {"okText", ""},
                   {"cancelText", ""},
                   {"visibilityState", "no_network"},
                   {"ActionReceiverClientInfo", "TessalyPanel_BL1.0panel-inst"}}));
  EXPECT_EQ(testhost::ChildTexts(alert.xmlData, "/AlertData/ActionReceiverClientInfo"),
            (Pairs{{"id", "TessalyPanel_BL"}, {"version", "1.0"}, {"instanceId", "panel-inst"}}));
  // The text is compared character for character, so the handler and this line have to change
  // together.
  EXPECT_EQ(log, std::vector<Line>{Panel(30, "No Network Error Recieved")});

  // Plays the callback, using the name the alert carried in `onActionMessage`. It logs a line and
  // sends nothing.
  EXPECT_EQ(send("NoInternetScrimClick", ""), "");
  EXPECT_EQ(road(), Strings{});
  EXPECT_EQ(log, std::vector<Line>{Panel(30, "Retry on No Network")});
}

TEST_F(AlertsTest, AfterTheProxyDialogNoNetworkDoesNothingForTheRestOfTheProcess) {
  send("ShowingProxyDialog", "");
  // Runs twice to show that a suppressed alert does not switch the alerts back on.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(send("ErrorNoNetwork", ""), "");
    EXPECT_EQ(road(), Strings{});
    EXPECT_EQ(log, std::vector<Line>{});
  }
}

TEST_F(AlertsTest, UiLogTextReachesTheHostLogUnchangedAtLevelFifty) {
  struct Case {
    std::string payload;
    std::string logged;
  };
  // The percent signs must come through untouched, so the text may not serve as a format string.
  // Entities are decoded and line breaks stay inside one log entry.
  const Case cases[] = {
      {"<xmldata><logInfo>UI started</logInfo></xmldata>", "UI started"},
      {"<xmldata><logInfo>100% done %s %n %d</logInfo></xmldata>", "100% done %s %n %d"},
      {"<xmldata><logInfo>line 1\nline 2 &amp; &lt;b&gt;</logInfo></xmldata>",
       "line 1\nline 2 & <b>"},
      {"<xmldata><logInfo/></xmldata>", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("DumpUILogs", c.payload), "") << c.payload;
    EXPECT_EQ(log, (std::vector<Line>{Panel(50, c.logged)})) << c.payload;
    EXPECT_EQ(road(), Strings{}) << c.payload;
  }
}

TEST_F(AlertsTest, UiLogWithoutTextLogsAnEmptyLine) {
  for (const std::string payload : {"<xmldata/>", "not xml"}) {
    EXPECT_EQ(send("DumpUILogs", payload), "") << payload;
    // Stops the test here, since `back()` on an empty vector is undefined.
    ASSERT_FALSE(log.empty()) << payload;
    EXPECT_EQ(log.back(), Panel(50, "")) << payload;
    // Checks the lines before the last one. Writing `i + 1 < size` instead of `i < size - 1`
    // avoids unsigned wraparound when the log is empty.
    for (size_t i = 0; i + 1 < log.size(); ++i) EXPECT_EQ(log[i].component, "XMLParser");
  }
}

}  // namespace
