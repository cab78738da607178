/*
 * Delivers browsing messages to the panel and reads back the analytics events and UI requests the
 * host recorded. One table-driven test fixes, for a range of good and broken payloads, the answer,
 * the receivers in order and the full event document. The remaining tests look closer at
 * searching, the one message here that also goes to the UI applet: what is forwarded, what happens
 * without a reply and what is refused. The fixture sets the host's replies beforehand, and a test
 * may override them before it delivers.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "panel/panel_test_support.h"

namespace {

using hosting::HostMessage;
using paneltest::PanelTest;
using paneltest::SentByPanel;
using testhost::ChildElements;
using testhost::EnvelopeMismatches;
using testhost::XmlElement;
using Params = std::vector<std::pair<std::string, std::string>>;

// Asserts the event document as the analytics extension received it: the
// code, nothing but the code and the parameter list, and the parameters in
// order with their names and values.
void ExpectEvent(const std::string& xml, const std::string& code, const Params& params,
                 const std::string& tag) {
  EXPECT_EQ(testhost::RootName(xml), "event") << tag;
  const std::vector<XmlElement> top = ChildElements(xml);
  // Must stop here on a wrong count, because the next lines index both elements. The assertion
  // leaves this helper only; the calling test carries on with its next case.
  ASSERT_EQ(top.size(), 2u) << tag;
  EXPECT_EQ(top[0].name, "eventCode") << tag;
  EXPECT_EQ(top[0].text, code) << tag;
  EXPECT_EQ(top[1].name, "eventParamData") << tag;
  std::vector<XmlElement> expected;
  // The name travels as an attribute and the value as the element's text.
  for (const auto& [name, value] : params)
    expected.push_back({"eventParam", value, {{"name", name}}});
  // Comparing whole lists also catches extra, missing or reordered parameters. For an event
  // without parameters the expected list is empty.
  EXPECT_EQ(ChildElements(xml, "/event/eventParamData"), expected) << tag;
}

class BrowseAnalyticsTest : public PanelTest {
 protected:
  void prepareHost() override {
    // The extension's reply must change no answer.
    host.answer("Analytics_CoreExt", "", "Failure");
    // A reply that differs from any fixed answer of the handlers, so finding it in an answer
    // proves it was passed through from the UI.
    host.answer("TessalyPanel_UI", "Search", "<results n=\"3\"/>");
  }

  // Receivers in the order the host got the messages, repeats included. This is how a case proves
  // that a search is recorded before the UI is asked.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const HostMessage& m : host.messages()) out.push_back(m.targetID);
    return out;
  }
};

TEST_F(BrowseAnalyticsTest, EachMessageRecordsItsEvent) {
  // The names are spelled out here and not shared with the handlers, so a changed name in an event
  // makes the test fail.
  const std::string kClick = "XELT_ASSETS_TESSALY_OBJECT_CLICK";
  const std::string kClickValue = "XELT_ASSETS_TESSALY_OBJECT_CLICK_PVALUE";
  const std::string kProperties = "XELT_ASSETS_TESSALY_OBJECT_PROPERTIES";
  const std::string kOneUp = "XELT_ASSETS_TESSALY_OBJECT_1UPVIEW_CLICK_PVALUE";
  const std::string kFilter = "XELT_ASSETS_TESSALY_FILTER_CAT_DROPDOWN";
  const std::string kFilterValue = "XELT_ASSETS_TESSALY_FILTER_CAT_DROPDOWN_PVALUE";
  const std::string kDownload = "XELT_ASSETS_TESSALY_DOWNLOAD";
  const std::string kNewLibrary = "XELT_ASSETS_TESSALY_SUBSEQUENTDOWNLOAD_MOODSHELF_NEW_PVALUE";
  const std::string kLibrary = "XELT_ASSETS_TESSALY_SUBSEQUENTDOWNLOAD_MOODSHELF_PVALUE";
  const std::string kElement = "XELT_ASSETS_TESSALY_MOODSHELFELEMENT_PVALUE";
  const std::string kSubsequent = "XELT_ASSETS_TESSALY_SUBSEQUENTDOWNLOAD_PVALUE";
  const std::string kSearch = "XELT_ASSETS_TESSALY_SEARCH_CLICK";
  const std::string kSearchValue = "XELT_ASSETS_TESSALY_SEARCH_CLICK_PVALUE";
  const std::vector<std::string> kEventOnly = {"Analytics_CoreExt"};
  const std::vector<std::string> kEventThenUi = {"Analytics_CoreExt", "TessalyPanel_UI"};

  struct Case {
    std::string message;
    std::string payload;
    std::string answer;
    std::string code;
    Params params;
    std::vector<std::string> targets;
  };
  // Apart from normal input, the rows cover missing and empty elements and text that is not XML,
  // because previews, filter changes and download steps record an event even then. The `wrap` row
  // shows that elements are found at any depth. "continue" in lower case matches no action and
  // leaves the parameters empty. In the search row the entities are decoded, so the event holds
  // "red & <blue>".
  const std::vector<Case> cases = {
      {"WillShowPreview",
       "<xmldata><assetId>A1</assetId><category>icons</category></xmldata>",
       "Success",
       kClick,
       {{kClickValue, "View"}, {kProperties, "icons,A1"}, {kOneUp, "false"}},
       kEventOnly},
      {"WillShowPreview",
       "<xmldata><assetId>A1</assetId><category></category></xmldata>",
       "Success",
       kClick,
       {{kClickValue, "View"}, {kProperties, "all_categories,A1"}, {kOneUp, "false"}},
       kEventOnly},
      {"WillShowPreview",
       "not xml",
       "Success",
       kClick,
       {{kClickValue, "View"}, {kProperties, "all_categories,"}, {kOneUp, "false"}},
       kEventOnly},
      {"Search",
       "<xmldata><query>red &amp; &lt;blue&gt;</query></xmldata>",
       "<results n=\"3\"/>",
       kSearch,
       {{kSearchValue, "red & <blue>"}},
       kEventThenUi},
      {"Search", "<xmldata/>", "<results n=\"3\"/>", kSearch, {{kSearchValue, ""}}, kEventThenUi},
      {"FilterChanged",
       "<xmldata><sort>popular</sort><category>icons</category></xmldata>",
       "",
       kFilter,
       {{kFilterValue, "fil_popular, cat_icons"}},
       kEventOnly},
      {"FilterChanged",
       "<xmldata/>",
       "",
       kFilter,
       {{kFilterValue, "fil_, cat_all_categories"}},
       kEventOnly},
      {"FilterChanged",
       "<xmldata><sort>new</sort><category/></xmldata>",
       "",
       kFilter,
       {{kFilterValue, "fil_new, cat_all_categories"}},
       kEventOnly},
      {"FilterChanged",
       "{sort: new}",
       "",
       kFilter,
       {{kFilterValue, "fil_, cat_all_categories"}},
       kEventOnly},
      {"AssetDownloadAnalytics",
       "<xmldata><user_action>CreateLibrary</user_action><libraryName>Moods</libraryName>"
       "<libraryId>L7</libraryId><elementId>E1</elementId></xmldata>",
       "",
       kDownload,
       {{kNewLibrary, "True"}, {kLibrary, "Moods"}, {kElement, "L7"}},
       kEventOnly},
      {"AssetDownloadAnalytics",
       "<xmldata><user_action>DownloadAsset</user_action><libraryName>Moods</libraryName>"
       "<libraryId>L7</libraryId><elementId>E1</elementId></xmldata>",
       "",
       kDownload,
       {{kLibrary, "Moods"}, {kElement, "L7, E1"}},
       kEventOnly},
      {"AssetDownloadAnalytics",
       "<wrap><xmldata><user_action>DownloadAsset</user_action><libraryId>L7</libraryId>"
       "</xmldata></wrap>",
       "",
       kDownload,
       {{kLibrary, ""}, {kElement, "L7, "}},
       kEventOnly},
      {"AssetDownloadAnalytics",
       "<xmldata><user_action>Continue</user_action></xmldata>",
       "",
       kDownload,
       {{kSubsequent, "Continue"}},
       kEventOnly},
      {"AssetDownloadAnalytics",
       "<xmldata><user_action>Cancel</user_action></xmldata>",
       "",
       kDownload,
       {{kSubsequent, "Cancel"}},
       kEventOnly},
      {"AssetDownloadAnalytics",
       "<xmldata><user_action>continue</user_action></xmldata>",
       "",
       kDownload,
       {},
       kEventOnly},
      {"AssetDownloadAnalytics",
       "<xmldata><user_action/></xmldata>",
       "",
       kDownload,
       {},
       kEventOnly},
      {"AssetDownloadAnalytics", "user_action=Continue", "", kDownload, {}, kEventOnly},
  };

  for (const Case& c : cases) {
    // Names the case in failure messages, since all rows share the same assertions.
    const std::string tag = c.message + " " + c.payload;
    // The host goes on collecting across deliveries; without clearing, the single-event check
    // below would fail from the second case on.
    host.clearMessages();
    host.clearLogLines();
    EXPECT_EQ(deliver(c.message, c.payload), c.answer) << tag;
    EXPECT_EQ(targets(), c.targets) << tag;
    const std::vector<HostMessage> events = host.messagesTo("Analytics_CoreExt");
    // Guards `events[0]` and shows that one message makes exactly one event.
    ASSERT_EQ(events.size(), 1u) << tag;
    const HostMessage& event = events[0];
    // The event's envelope is built with `true` as its last argument, whereas the search request
    // to the UI expects `false`.
    EXPECT_EQ(EnvelopeMismatches(
                  event, SentByPanel("Analytics_CoreExt", "xelt.analytics.vxr.sendEvent", true)),
              "")
        << tag;
    ExpectEvent(event.xmlData, c.code, c.params, tag);
    // The panel itself logs nothing for these messages, broken payloads included.
    EXPECT_TRUE(panelLog().empty()) << tag;
  }
}

TEST_F(BrowseAnalyticsTest, SearchPassesTheQueryToTheUiAppletAndAnswersWithItsReply) {
  // The extra `page` element is there to show that it is not forwarded; the UI must receive the
  // query and nothing else.
  EXPECT_EQ(deliver("Search", "<xmldata><query>blue &amp; green</query><page>2</page></xmldata>"),
            "<results n=\"3\"/>");
  // The UI's reply is handed on as an owned answer.
  EXPECT_TRUE(lastAnswerOwned);
  const std::vector<HostMessage> sent = host.messagesTo("TessalyPanel_UI");
  ASSERT_EQ(sent.size(), 1u);
  const HostMessage& search = sent[0];
  paneltest::ExpectSentByPanel(search, "TessalyPanel_UI", "Search", false);
  EXPECT_EQ(testhost::RootName(search.xmlData), "xmldata");
  // The query is decoded from the payload and escaped again in the new request, so reading that
  // request gives "blue & green" once more, not a doubly escaped text.
  EXPECT_EQ(ChildElements(search.xmlData),
            (std::vector<XmlElement>{{"query", "blue & green", {}}}));
}

TEST_F(BrowseAnalyticsTest, SearchWithoutUiReplyAnswersEmpty) {
  // Takes the place of the reply set in `prepareHost`. The request still goes out, and the missing
  // reply becomes an empty answer, not "<error/>".
  host.answerNull("TessalyPanel_UI", "Search");
  EXPECT_EQ(deliver("Search", "<xmldata><query>x</query></xmldata>"), "");
  EXPECT_EQ(host.messageNamesTo("TessalyPanel_UI"), std::vector<std::string>{"Search"});
}

TEST_F(BrowseAnalyticsTest, SearchRejectsAPayloadThatIsNotXmlAndSendsNothing) {
  // An empty payload, plain text and a mismatched closing tag all fail to parse.
  for (const std::string payload : {"", "query=red", "<xmldata><query>red</xmldata>"}) {
    host.clearMessages();
    EXPECT_EQ(deliver("Search", payload), "<error/>") << payload;
    // Covers every receiver, so not even an event is recorded, in contrast to a filter change with
    // an unreadable payload.
    EXPECT_TRUE(host.messages().empty()) << payload;
    EXPECT_TRUE(panelLog().empty()) << payload;
  }
}

}  // namespace
