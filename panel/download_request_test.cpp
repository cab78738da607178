/*
 * Sends "WillStartDownload" payloads to the panel's processor and checks where each one leads: the
 * first-download dialog, the shared-library download, the file-sync flow, an error or nothing. The
 * request's isDownloadOnly and isCopyOnly texts and the processor's flags choose the road, and the
 * flags change along it, so tests set them before sending. Each send is then judged by its answer,
 * the ordered messages, the log and the state left behind. The last tests call the attribute
 * reader and the view-set queries directly, without a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/download_test_support.h"

namespace {

using downloadtest::DownloadRequest;
using downloadtest::DownloadRoadTest;
using downloadtest::Line;
using downloadtest::Pairs;
using downloadtest::Panel;
using downloadtest::Processor;
using downloadtest::XmlQueryMiss;
using paneltest::ExpectSentByPanel;
using Strings = std::vector<std::string>;

// Bits of one flags word, combined with | in the tables. A download request ends at the
// first-download dialog when both kDownloaded and kFeature are clear; kOneUp has no say in that.
constexpr uint32_t kDownloaded = Processor::kAnyAssetDownloadedYet;
constexpr uint32_t kFeature = Processor::kMoodshelfFeatureFlag;
constexpr uint32_t kOneUp = Processor::kMoodshelfOneUpShown;

const char kClick[] =
    "Analytics_CoreExt xelt.analytics.vxr.sendEvent XELT_ASSETS_TESSALY_OBJECT_CLICK";
const char kSyncAsk[] = "FilesPanel_BL GetFileSyncPref";
// Asked once for each request that is built, to get the authorization, so a road with both kinds
// of download holds it twice.
const char kProfileAsk[] = "Q7Container_BL GetUserProfileXml";
const char kOneUpWrite[] = "Q7Prefs_CoreExt SetValue moodshelfOneUpShown";
const char kDownloadedWrite[] = "Q7Prefs_CoreExt SetValue anyAssetDownloadedYet";
const char kStart[] = "TessalyPanel_UI StartDownload";
const char kMoodshelfStart[] = "TessalyPanel_UI StartMoodshelfDownload";
const char kFirstDialog[] = "TessalyPanel_UI ShowNoAssetDownloadedDialog";

// Runs the choices of WillStartDownload as a table. The flag texts are compared exactly, so
// "False", "TRUE" and an empty text count as neither "true" nor "false".
TEST_F(DownloadRoadTest, WillStartDownloadFollowsTheDecisionTable) {
  struct Row {
    const char* isDownloadOnly;
    const char* isCopyOnly;
    uint32_t flagsBefore;
    Strings road;  // to the UI applet, FilesPanel_BL, preferences and analytics, in order
    // Empty when the request is left waiting for the dialog, otherwise "Success", even for rows
    // where nothing is sent.
    std::string answer;
    uint32_t flagsAfter;
    bool keptForFirstDialog;
  };
  // Take "false", "false", kFeature: the click event goes out and the feature bit skips the
  // dialog. Copy-only "false" then brings the one-up write and the shared-library start, with its
  // own profile ask. The sync flow follows and asks for the profile again. The downloaded
  // preference is written after that ask and just before StartDownload, because the bit is set
  // only once the request has been built.
  const Row rows[] = {
      // Never downloaded and the feature off: the first-download dialog instead.
      {"false", "false", 0, {kClick, kFirstDialog}, "", 0, true},
      {"false", "true", 0, {kClick, kFirstDialog}, "", 0, true},
      // Downloaded before, feature off: straight to the download-start flow.
      {"false",
       "false",
       kDownloaded,
       {kClick, kSyncAsk, kProfileAsk, kStart},
       "Success",
       kDownloaded,
       false},
      // Feature on, not copy-only: one-up flag, shared-library download, then the flow.
      {"false",
       "false",
       kFeature,
       {kClick, kOneUpWrite, kProfileAsk, kMoodshelfStart, kSyncAsk, kProfileAsk, kDownloadedWrite,
        kStart},
       "Success",
       kFeature | kOneUp | kDownloaded,
       false},
      {"false",
       "false",
       kFeature | kDownloaded,
       {kClick, kOneUpWrite, kProfileAsk, kMoodshelfStart, kSyncAsk, kProfileAsk, kStart},
       "Success",
       kFeature | kOneUp | kDownloaded,
       false},
      // Feature on, copy-only other than "false": the flow alone.
      {"false",
       "true",
       kFeature | kDownloaded,
       {kClick, kSyncAsk, kProfileAsk, kStart},
       "Success",
       kFeature | kDownloaded,
       false},
      {"false",
       "",
       kFeature,
       {kClick, kSyncAsk, kProfileAsk, kDownloadedWrite, kStart},
       "Success",
       kFeature | kDownloaded,
       false},
      // Feature on, download-only "true": the shared-library download alone, no event.
      {"true",
       "true",
       kFeature,
       {kOneUpWrite, kProfileAsk, kMoodshelfStart},
       "Success",
       kFeature | kOneUp,
       false},
      {"true",
       "false",
       kFeature | kDownloaded,
       {kOneUpWrite, kProfileAsk, kMoodshelfStart},
       "Success",
       kFeature | kDownloaded | kOneUp,
       false},
      // Download-only neither "true" nor "false", copy-only "false": shared library alone.
      {"",
       "false",
       kFeature,
       {kOneUpWrite, kProfileAsk, kMoodshelfStart},
       "Success",
       kFeature | kOneUp,
       false},
      {"False",
       "false",
       kFeature,
       {kOneUpWrite, kProfileAsk, kMoodshelfStart},
       "Success",
       kFeature | kOneUp,
       false},
      // Download-only neither, copy-only not "false": nothing at all.
      {"TRUE", "true", kFeature, {}, "Success", kFeature, false},
      {"", "", kFeature | kDownloaded, {}, "Success", kFeature | kDownloaded, false},
      // Feature off and no download: nothing at all, not even the event.
      {"true", "false", 0, {}, "Success", 0, false},
      {"true", "true", kDownloaded, {}, "Success", kDownloaded, false},
      {"no", "false", 0, {}, "Success", 0, false},
  };
  for (const Row& row : rows) {
    const std::string label = std::string("D=") + row.isDownloadOnly + " C=" + row.isCopyOnly +
                              " flags=" + std::to_string(row.flagsBefore);
    // One processor serves all rows, so the bits set by the row before must be overwritten here.
    processor().flags = row.flagsBefore;
    // Emptied as well, or the payload kept by an early row would fail the later rows that expect
    // nothing.
    processor().pendingFirstDownloadRequest.clear();
    const std::string request = DownloadRequest("A1", row.isDownloadOnly, row.isCopyOnly);

    EXPECT_EQ(send("WillStartDownload", request), row.answer) << label;
    EXPECT_EQ(road(), row.road) << label;
    EXPECT_EQ(processor().flags, row.flagsAfter) << label;
    // The kept text must equal the payload byte for byte, since it is stored unparsed.
    EXPECT_EQ(processor().pendingFirstDownloadRequest, row.keptForFirstDialog ? request : "")
        << label;
    // road() gives only names and keys, so the contents of the messages are checked here by kind.
    for (const hosting::HostMessage& m : host.messages()) {
      if (m.message == "ShowNoAssetDownloadedDialog") {
        ExpectSentByPanel(m, "TessalyPanel_UI", "ShowNoAssetDownloadedDialog", false);
        EXPECT_EQ(m.xmlData, "<data/>") << label;
      } else if (m.message == "SetValue") {
        ExpectSentByPanel(m, "Q7Prefs_CoreExt", "SetValue", false);
        // The key is read from the message itself, so this checks the rest of the write around it;
        // that it is the right key was settled by the road above.
        EXPECT_EQ(testhost::ChildTexts(m.xmlData),
                  downloadtest::SetValueRequest(testhost::ValueAt(m.xmlData, "/q7prefs/key")))
            << label;
      } else if (m.message == "StartMoodshelfDownload" || m.message == "StartDownload") {
        ExpectSentByPanel(m, "TessalyPanel_UI", m.message, false);
        // Both kinds of download must carry the identifier that WillStartDownload read from the
        // request.
        EXPECT_EQ(testhost::ValueAt(m.xmlData, "/xmldata/assetId"), "A1") << label;
      }
    }
  }
}

// The dialog road returns a default-built output rather than an empty string, and the ownership
// check tells the two apart. The log stays empty because the default request has every field that
// would be logged when missing.
TEST_F(DownloadRoadTest, FirstDownloadDialogAnswersEmptyWithoutAnOwnedText) {
  EXPECT_EQ(send("WillStartDownload", DownloadRequest()), "");
  EXPECT_FALSE(lastAnswerOwned);
  EXPECT_EQ(log, std::vector<Line>{});
}

// There is one place for a waiting request and it is simply assigned, so A1 is dropped and an
// answer would then act on B2. The flags stay clear after the first send, which is why the second
// also ends at the dialog.
TEST_F(DownloadRoadTest, ASecondRequestBeforeTheDialogIsAnsweredReplacesTheKeptOne) {
  send("WillStartDownload", DownloadRequest("A1"));
  send("WillStartDownload", DownloadRequest("B2"));
  EXPECT_EQ(processor().pendingFirstDownloadRequest, DownloadRequest("B2"));
}

TEST_F(DownloadRoadTest, EnterpriseUsersGetTheirOwnOneUpFlagWrittenOnce) {
  processor().flags = kFeature | kDownloaded;
  // Selects a separate bit and a separate preference key for the one-up mark.
  processor().isOVEPEnabled = true;
  // Download-only "true" keeps the click event and the sync flow out, so the road shows just the
  // shared-library part.
  const std::string request = DownloadRequest("A1", "true", "false");

  send("WillStartDownload", request);
  EXPECT_EQ(road(), (Strings{"Q7Prefs_CoreExt SetValue moodshelfOneUpShownForOVEP", kProfileAsk,
                             kMoodshelfStart}));
  // The plain one-up bit must stay clear: the two marks are kept apart.
  EXPECT_EQ(processor().flags, kFeature | kDownloaded | Processor::kMoodshelfOneUpShownForOVEP);

  // The same request again: the bit set by the first send now suppresses the write, while the
  // download itself still runs.
  send("WillStartDownload", request);
  EXPECT_EQ(road(), (Strings{kProfileAsk, kMoodshelfStart}));
}

// Here the bit is set beforehand, as if the mark had been made earlier, so even the first request
// writes nothing.
TEST_F(DownloadRoadTest, OneUpFlagAlreadyShownIsNotWrittenAgain) {
  processor().flags = kFeature | kOneUp;
  send("WillStartDownload", DownloadRequest("A1", "true", "false"));
  EXPECT_EQ(road(), (Strings{kProfileAsk, kMoodshelfStart}));
  EXPECT_EQ(processor().flags, kFeature | kOneUp);
}

TEST_F(DownloadRoadTest, ObjectClickEventCarriesActionPropertiesAndOneUpView) {
  // The event goes out before the flags are looked at; this bit just lets each case run on past
  // the first-download dialog.
  processor().flags = kDownloaded;
  struct Case {
    std::string payload;
    Pairs params;
  };
  // The second case has no action, which is sent as an empty text, an empty category, which
  // becomes "all_categories", and "True", which is not exactly "true" and so is sent as "false".
  // The third shows that entities are decoded and that a comma in the category is not escaped:
  // "c,d" and id"3 join to c,d,id"3.
  const Case cases[] = {
      {DownloadRequest("A1", "false", "true", "icons"),
       {{"XELT_ASSETS_TESSALY_OBJECT_CLICK_PVALUE", "download_button"},
        {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "icons,A1"},
        {"XELT_ASSETS_TESSALY_OBJECT_1UPVIEW_CLICK_PVALUE", "true"}}},
      {"<r><assetId>A2</assetId><category/><oneUpView>True</oneUpView>"
       "<isDownloadOnly>false</isDownloadOnly></r>",
       {{"XELT_ASSETS_TESSALY_OBJECT_CLICK_PVALUE", ""},
        {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "all_categories,A2"},
        {"XELT_ASSETS_TESSALY_OBJECT_1UPVIEW_CLICK_PVALUE", "false"}}},
      {"<r><action>a &amp; &lt;b&gt;</action><assetId>id\"3</assetId><category>c,d</category>"
       "<isDownloadOnly>false</isDownloadOnly></r>",
       {{"XELT_ASSETS_TESSALY_OBJECT_CLICK_PVALUE", "a & <b>"},
        {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "c,d,id\"3"},
        {"XELT_ASSETS_TESSALY_OBJECT_1UPVIEW_CLICK_PVALUE", "false"}}},
  };
  for (const Case& c : cases) {
    send("WillStartDownload", c.payload);
    // An ASSERT, so that the test stops here instead of looking for the event among no messages.
    ASSERT_FALSE(host.messages().empty()) << c.payload;
    const downloadtest::Event event = downloadtest::ReadEvent(sent("xelt.analytics.vxr.sendEvent"));
    EXPECT_EQ(event.code, "XELT_ASSETS_TESSALY_OBJECT_CLICK") << c.payload;
    EXPECT_EQ(event.params, c.params) << c.payload;
  }
}

TEST_F(DownloadRoadTest, MissingFieldsAreLoggedInReadingOrderAndTheRequestGoesOn) {
  processor().flags = kDownloaded;
  struct Case {
    std::string payload;
    std::vector<Line> fieldLines;
  };
  // Every case goes on to a normal start, so these lines are added after those for the fields.
  const std::vector<Line> flowLines = {Panel(30, "Inside SendStartDownloadToUI"),
                                       Panel(30, "Inside processStartDownloadRequest")};
  // An absent element gives two lines, the parser's miss and then the panel's. An empty element is
  // found by the query, so just the panel's line appears.
  const Case cases[] = {
      {DownloadRequest(), {}},
      {"<r><assetId>A1</assetId><isDownloadOnly>false</isDownloadOnly></r>",
       {XmlQueryMiss("//action"), Panel(10, "WillStartDownload: action not available"),
        XmlQueryMiss("//sort"), Panel(10, "WillStartDownload: sort not available"),
        XmlQueryMiss("//category"), Panel(10, "WillStartDownload: category not available"),
        XmlQueryMiss("//oneUpView"), Panel(10, "WillStartDownload: oneUpView not available"),
        XmlQueryMiss("//isCopyOnly"),
        Panel(10, "WillStartDownload: isCopyOnly flag not available")}},
      {"<r><action/><assetId>A1</assetId><sort/><category/><oneUpView/><isCopyOnly/>"
       "<isDownloadOnly>false</isDownloadOnly></r>",
       {Panel(10, "WillStartDownload: action not available"),
        Panel(10, "WillStartDownload: sort not available"),
        Panel(10, "WillStartDownload: category not available"),
        Panel(10, "WillStartDownload: oneUpView not available"),
        Panel(10, "WillStartDownload: isCopyOnly flag not available")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("WillStartDownload", c.payload), "Success") << c.payload;
    std::vector<Line> expected = c.fieldLines;
    expected.insert(expected.end(), flowLines.begin(), flowLines.end());
    EXPECT_EQ(log, expected) << c.payload;
    EXPECT_EQ(road(), (Strings{kClick, kSyncAsk, kProfileAsk, kStart})) << c.payload;
  }
}

// An absent isDownloadOnly reads as empty, which is not "false", so there is no event and no sync
// flow. With the feature bit clear, copy-only "false" starts nothing either, yet the answer is
// "Success".
TEST_F(DownloadRoadTest, MissingDownloadOnlyFlagIsNotLoggedAndStartsNothing) {
  processor().flags = kDownloaded;
  EXPECT_EQ(send("WillStartDownload",
                 "<r><action>x</action><assetId>A1</assetId><sort>s</sort><category>c</category>"
                 "<oneUpView>true</oneUpView><isCopyOnly>false</isCopyOnly></r>"),
            "Success");
  // The single line is the parser's own; the panel adds none for this field.
  EXPECT_EQ(log, std::vector<Line>{XmlQueryMiss("//isDownloadOnly")});
  EXPECT_EQ(road(), Strings{});
}

TEST_F(DownloadRoadTest, RequestWithoutAssetIdentifierIsAnErrorWithNoEffect) {
  // With both bits set and both texts "false", the first payload would take the longest road if it
  // had an identifier.
  processor().flags = kFeature | kDownloaded;
  struct Case {
    std::string payload;
    std::vector<Line> lines;
  };
  // Reading stops at the missing identifier, so the fields after it are never queried and leave no
  // lines. The second payload has the element but no text, hence no parser miss.
  const Case cases[] = {
      {"<r><action>x</action><sort>s</sort><category>c</category><oneUpView>true</oneUpView>"
       "<isCopyOnly>false</isCopyOnly><isDownloadOnly>false</isDownloadOnly></r>",
       {XmlQueryMiss("//assetId"), Panel(10, "WillStartDownload: assetId not available")}},
      {DownloadRequest(""), {Panel(10, "WillStartDownload: assetId not available")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("WillStartDownload", c.payload), "<error/>") << c.payload;
    EXPECT_EQ(log, c.lines) << c.payload;
    EXPECT_EQ(road(), Strings{}) << c.payload;
  }
  // No one-up bit has been added, so the error came before any flag was touched.
  EXPECT_EQ(processor().flags, kFeature | kDownloaded);
}

TEST_F(DownloadRoadTest, PayloadThatIsNotXmlIsAnErrorWithNoPanelLog) {
  // An empty payload, an unclosed root and bare text.
  for (const std::string payload : {"", "<r><assetId>A1</assetId>", "assetId"}) {
    EXPECT_EQ(send("WillStartDownload", payload), "<error/>") << payload;
    EXPECT_EQ(road(), Strings{}) << payload;
    for (const Line& line : log) EXPECT_EQ(line.component, "XMLParser") << line;
  }
  // The flags are clear here, so a payload that got past the parser could have ended up in this
  // string.
  EXPECT_EQ(processor().pendingFirstDownloadRequest, "");
}

// The two strings are passed in and out: a query without a match leaves the caller's value, and
// only a category that is empty at the end becomes "all_categories".
TEST_F(DownloadRoadTest, AttributesComeFromTheFirstMatchesAtAnyDepth) {
  struct Case {
    std::string payload;
    std::string assetIn, categoryIn;
    std::string assetOut, categoryOut;
  };
  // The nested A1 comes before A2 in the document and wins. An empty assetId element does match,
  // so it replaces "keep" with an empty text, while an absent one leaves "keep". Text that is not
  // XML changes nothing but an empty category.
  const Case cases[] = {
      {"<r><assetId>A1</assetId></r>", "", "", "A1", "all_categories"},
      {"<r><assetId>A1</assetId><category/></r>", "", "", "A1", "all_categories"},
      {"<r><x><assetId>A1</assetId></x><assetId>A2</assetId><y><category>icons</category></y></r>",
       "", "", "A1", "icons"},
      {"<r><category>icons</category></r>", "keep", "", "keep", "icons"},
      {"<r><assetId/><category>c</category></r>", "keep", "old", "", "c"},
      {"not xml", "", "", "", "all_categories"},
      {"not xml", "keep", "old", "keep", "old"},
  };
  for (const Case& c : cases) {
    std::string assetId = c.assetIn;
    std::string category = c.categoryIn;
    processor().getAttributesFromXml(c.payload, assetId, category);
    EXPECT_EQ(assetId, c.assetOut) << c.payload;
    EXPECT_EQ(category, c.categoryOut) << c.payload;
  }
}

TEST_F(DownloadRoadTest, ViewSetQueriesCompareIdentifiersExactly) {
  // The set compares text exactly, so "ui-1" and "UI-1" are different identifiers.
  processor().viewInstances = {"ui-1", "UI-2"};
  EXPECT_TRUE(processor().isViewCreatedForInstance("ui-1"));
  EXPECT_FALSE(processor().isViewCreatedForInstance("UI-1"));
  EXPECT_FALSE(processor().isViewCreatedForInstance(""));

  // Removing an identifier that is not in the set does nothing; "UI-2" must survive "ui-2".
  processor().removeInstanceReferenceFromViewList("ui-2");
  EXPECT_EQ(processor().viewInstances, (std::set<std::string>{"ui-1", "UI-2"}));
  processor().removeInstanceReferenceFromViewList("ui-1");
  EXPECT_EQ(processor().viewInstances, std::set<std::string>{"UI-2"});
  EXPECT_FALSE(processor().isViewCreatedForInstance("ui-1"));
}

}  // namespace
