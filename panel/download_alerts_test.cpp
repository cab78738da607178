/*
 * Sends the answers of the first-download and file-sync dialogs to the panel's processor and
 * checks what each one sets going. A request waits in one of two strings of the processor; an
 * answer takes it from there, reports it as an analytics event and, on "Accept", moves it on
 * towards StartDownload. The tests compare road(), the ordered messages that went out, with the
 * log, the kept strings and the flags. Both road() and log cover the latest send alone, so they
 * are checked before the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/download_test_support.h"

namespace {

using downloadtest::DialogAnswer;
using downloadtest::DownloadRequest;
using downloadtest::DownloadRoadTest;
using downloadtest::FileSyncReply;
using downloadtest::Line;
using downloadtest::Pairs;
using downloadtest::Panel;
using downloadtest::Processor;
using paneltest::ExpectSentByPanel;
using Strings = std::vector<std::string>;

// A road() entry is the receiver, the message name and, for an event or a preference write, its
// code or key, so a wrong event already fails the order check.
const char kDlEvent[] =
    "Analytics_CoreExt xelt.analytics.vxr.sendEvent XELT_ASSETS_TESSALY_DL_NOTIFICATION";
const char kSyncEvent[] =
    "Analytics_CoreExt xelt.analytics.vxr.sendEvent XELT_ASSETS_TESSALY_FILESYNC_NOTIFICATION";
// The lines of a start that gets as far as building its request. A quota stop would replace the
// second line with a warning, and a missing identifier would add a level 10 line, so equality
// rules out both.
const std::vector<Line> kStartLog = {Panel(30, "Inside SendStartDownloadToUI"),
                                     Panel(30, "Inside processStartDownloadRequest")};

// The two dialog answers side by side: each has its kept request, its event.
struct Dialog {
  const char* message;
  // A pointer to member, so one loop can set and read either string through
  // processor().*dialog.kept.
  std::string Processor::*kept;
  const char* eventCode;
  const char* answerParam;
  const char* eventRoad;
};
const Dialog kDialogs[] = {
    {"AlertResponseDownloadTessalyAsset", &Processor::pendingFirstDownloadRequest,
     "XELT_ASSETS_TESSALY_DL_NOTIFICATION", "XELT_ASSETS_TESSALY_DL_NOTIFICATION_PVALUE", kDlEvent},
    {"AlertResponseFileSync", &Processor::pendingFileSyncRequest,
     "XELT_ASSETS_TESSALY_FILESYNC_NOTIFICATION",
     "XELT_ASSETS_TESSALY_FILESYNC_NOTIFICATION_PVALUE", kSyncEvent},
};

TEST_F(DownloadRoadTest, FirstDownloadRoadRunsThroughBothDialogsToStartDownload) {
  // "paused" is one of the two states that stop a download at the sync gate; "off" is the other.
  host.answer("FilesPanel_BL", "GetFileSyncPref", FileSyncReply("paused"));
  const std::string request = DownloadRequest("A1", "false", "true", "icons");

  // The empty answer means that the request now waits for a dialog. This needs flags with neither
  // the downloaded bit nor the feature bit set.
  EXPECT_EQ(send("WillStartDownload", request), "");
  EXPECT_EQ(road(), (Strings{"Analytics_CoreExt xelt.analytics.vxr.sendEvent "
                             "XELT_ASSETS_TESSALY_OBJECT_CLICK",
                             "TessalyPanel_UI ShowNoAssetDownloadedDialog"}));
  // The whole payload is kept, not just the identifier, because the answer's event also needs the
  // category.
  EXPECT_EQ(processor().pendingFirstDownloadRequest, request);

  EXPECT_EQ(send("AlertResponseDownloadTessalyAsset", DialogAnswer("Accept")), "Success");
  // The preference is written before the sync gate is asked, so the mark stands even though this
  // download is still waiting.
  EXPECT_EQ(road(),
            (Strings{kDlEvent, "Q7Prefs_CoreExt SetValue anyAssetDownloadedYet",
                     "FilesPanel_BL GetFileSyncPref", "TessalyPanel_UI ShowResumeSyncDialog"}));
  const downloadtest::Event accepted =
      downloadtest::ReadEvent(sent("xelt.analytics.vxr.sendEvent"));
  EXPECT_EQ(accepted.code, "XELT_ASSETS_TESSALY_DL_NOTIFICATION");
  EXPECT_EQ(accepted.params, (Pairs{{"XELT_ASSETS_TESSALY_DL_NOTIFICATION_PVALUE", "Accept"},
                                    {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "icons,A1"}}));
  EXPECT_EQ(testhost::ChildTexts(sent("SetValue").xmlData),
            downloadtest::SetValueRequest("anyAssetDownloadedYet"));
  // The dialog's value is "OFF" for the state "off" alone, so "paused" arrives as "ON".
  EXPECT_EQ(testhost::ChildTexts(sent("ShowResumeSyncDialog").xmlData), (Pairs{{"sync", "ON"}}));
  // SendStartDownloadToUI logs on entry, so an empty log shows that the gate held the request
  // back.
  EXPECT_EQ(log, std::vector<Line>{});
  // The request has changed strings: the first is emptied and the second now holds the same
  // payload for the next dialog.
  EXPECT_EQ(processor().pendingFirstDownloadRequest, "");
  EXPECT_EQ(processor().pendingFileSyncRequest, request);
  EXPECT_EQ(processor().flags, Processor::kAnyAssetDownloadedYet);

  // Set before the answer goes in, because TurnFileSyncOn carries this value as its cloudId.
  processor().activeCloudId = "cloud-7";
  EXPECT_EQ(send("AlertResponseFileSync", DialogAnswer("Accept")), "Success");
  // The sync state is not asked again after "Accept", and no SetValue appears because the
  // downloaded bit is already set.
  EXPECT_EQ(road(), (Strings{kSyncEvent, "FilesPanel_BL TurnFileSyncOn",
                             "Q7Container_BL GetUserProfileXml", "TessalyPanel_UI StartDownload"}));
  const downloadtest::Event resumed = downloadtest::ReadEvent(sent("xelt.analytics.vxr.sendEvent"));
  EXPECT_EQ(resumed.code, "XELT_ASSETS_TESSALY_FILESYNC_NOTIFICATION");
  EXPECT_EQ(resumed.params, (Pairs{{"XELT_ASSETS_TESSALY_FILESYNC_NOTIFICATION_PVALUE", "Accept"},
                                   {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "icons,A1"}}));
  const hosting::HostMessage turnOn = sent("TurnFileSyncOn");
  ExpectSentByPanel(turnOn, "FilesPanel_BL", "TurnFileSyncOn", false);
  EXPECT_EQ(testhost::RootName(turnOn.xmlData), "filePrefs");
  EXPECT_EQ(testhost::ChildTexts(turnOn.xmlData),
            (Pairs{{"fileSync", "ON"}, {"source", "Tessaly"}, {"cloudId", "cloud-7"}}));
  const hosting::HostMessage start = sent("StartDownload");
  ExpectSentByPanel(start, "TessalyPanel_UI", "StartDownload", false);
  // The list fixes the order too: assetId first, then the header, whose text is the authorization
  // and whose param attribute names it.
  const std::vector<testhost::XmlElement> expected = {
      {"assetId", "A1", {}}, {"header", "bearer tok-123", {{"param", "Authorization"}}}};
  EXPECT_EQ(testhost::ChildElements(start.xmlData), expected);
  EXPECT_EQ(log, kStartLog);
  EXPECT_EQ(processor().pendingFileSyncRequest, "");
  EXPECT_EQ(processor().pendingFirstDownloadRequest, "");
}

// With sync neither "off" nor "paused", one answer carries the request through to StartDownload.
// The answer sets the downloaded bit first, so SendStartDownloadToUI finds it set and the road
// holds a single SetValue.
TEST_F(DownloadRoadTest, AcceptedFirstDownloadWithSyncOnStartsAtOnceAndWritesTheFlagOnce) {
  const std::string request = DownloadRequest("A1", "false", "true", "");
  send("WillStartDownload", request);
  EXPECT_EQ(send("AlertResponseDownloadTessalyAsset", DialogAnswer("Accept")), "Success");
  EXPECT_EQ(road(), (Strings{kDlEvent, "Q7Prefs_CoreExt SetValue anyAssetDownloadedYet",
                             "FilesPanel_BL GetFileSyncPref", "Q7Container_BL GetUserProfileXml",
                             "TessalyPanel_UI StartDownload"}));
  // The request's category is empty, so the event reports "all_categories" in its place.
  EXPECT_EQ(downloadtest::ReadEvent(sent("xelt.analytics.vxr.sendEvent")).params,
            (Pairs{{"XELT_ASSETS_TESSALY_DL_NOTIFICATION_PVALUE", "Accept"},
                   {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "all_categories,A1"}}));
  EXPECT_EQ(log, kStartLog);
  EXPECT_EQ(processor().pendingFirstDownloadRequest, "");
  EXPECT_EQ(processor().pendingFileSyncRequest, "");
}

// The quota is checked in SendStartDownloadToUI, after the sync gate, so the sync dialog still
// appears while the quota is exceeded. The downloaded bit is set up front to skip the
// first-download dialog.
TEST_F(DownloadRoadTest, AcceptedResumeSyncStillMeetsTheQuotaGate) {
  processor().flags = Processor::kAnyAssetDownloadedYet;
  processor().isStorageQuotaExceeded = true;
  host.answer("FilesPanel_BL", "GetFileSyncPref", FileSyncReply("off"));
  send("WillStartDownload", DownloadRequest());
  EXPECT_EQ(testhost::ChildTexts(sent("ShowResumeSyncDialog").xmlData), (Pairs{{"sync", "OFF"}}));
  EXPECT_EQ(host.messageNamesTo("TessalyPanel_UI"), Strings{"ShowResumeSyncDialog"});

  EXPECT_EQ(send("AlertResponseFileSync", DialogAnswer("Accept")), "Success");
  // Sync is turned on before the quota stops the download. No profile is asked for, since the
  // token is fetched only once the quota check has passed.
  EXPECT_EQ(road(), (Strings{kSyncEvent, "FilesPanel_BL TurnFileSyncOn",
                             "TessalyPanel_UI OutOfStorageDialog"}));
  EXPECT_EQ(log, (std::vector<Line>{Panel(30, "Inside SendStartDownloadToUI"),
                                    Panel(30, "ShowWarningQuotaLimitExceeded")}));
  EXPECT_EQ(processor().pendingFileSyncRequest, "");
}

TEST_F(DownloadRoadTest, MalformedAnswerKeepsTheRequestForTheNextAnswer) {
  // Text that is not XML, an empty payload, a missing element, an empty element and a name in the
  // wrong case: element names are case-sensitive.
  const std::string malformed[] = {"not xml", "", "<data/>", "<data><ContinueDownload/></data>",
                                   "<data><continuedownload>Accept</continuedownload></data>"};
  for (const Dialog& dialog : kDialogs) {
    for (const std::string& payload : malformed) {
      processor().*dialog.kept = DownloadRequest("K1");
      EXPECT_EQ(send(dialog.message, payload), "<error/>") << dialog.message << " " << payload;
      EXPECT_EQ(road(), Strings{}) << dialog.message << " " << payload;
      EXPECT_EQ(processor().*dialog.kept, DownloadRequest("K1")) << dialog.message;
      // Lines from the parser are tolerated, but the panel itself must log nothing.
      for (const Line& line : log) EXPECT_EQ(line.component, "XMLParser") << line;
    }
  }
  processor().flags = Processor::kAnyAssetDownloadedYet;
  processor().pendingFileSyncRequest = DownloadRequest("K1");
  // The bad answer leaves K1 in place, so the dialog can be answered again and the download still
  // starts.
  send("AlertResponseFileSync", "<data/>");
  EXPECT_EQ(send("AlertResponseFileSync", DialogAnswer("Accept")), "Success");
  EXPECT_EQ(road(), (Strings{kSyncEvent, "FilesPanel_BL TurnFileSyncOn",
                             "Q7Container_BL GetUserProfileXml", "TessalyPanel_UI StartDownload"}));
  EXPECT_EQ(testhost::ValueAt(sent("StartDownload").xmlData, "/xmldata/assetId"), "K1");
}

TEST_F(DownloadRoadTest, DeclineRecordsTheAnswerAndDropsTheRequest) {
  // Only the exact text "Accept" accepts; a change of case or a trailing space declines. The last
  // entry holds markup characters, which are escaped in the payload but expected as plain text in
  // the event.
  const std::string declines[] = {"Decline", "accept", "ACCEPT", "Accept ", "Later & <never>"};
  for (const Dialog& dialog : kDialogs) {
    for (const std::string& answer : declines) {
      processor().*dialog.kept = DownloadRequest("D1", "false", "true", "patterns");
      // Cleared so that the check below can show that a decline does not mark an asset as
      // downloaded.
      processor().flags = 0;
      EXPECT_EQ(
          send(dialog.message,
               DialogAnswer(answer == "Later & <never>" ? "Later &amp; &lt;never&gt;" : answer)),
          "Success")
          << dialog.message << " " << answer;
      EXPECT_EQ(road(), Strings{dialog.eventRoad}) << dialog.message << " " << answer;
      const downloadtest::Event event =
          downloadtest::ReadEvent(sent("xelt.analytics.vxr.sendEvent"));
      EXPECT_EQ(event.code, dialog.eventCode);
      EXPECT_EQ(event.params, (Pairs{{dialog.answerParam, answer},
                                     {"XELT_ASSETS_TESSALY_OBJECT_PROPERTIES", "patterns,D1"}}))
          << dialog.message << " " << answer;
      EXPECT_EQ(log, std::vector<Line>{}) << dialog.message << " " << answer;
      EXPECT_EQ(processor().*dialog.kept, "") << dialog.message;
      EXPECT_EQ(processor().flags, 0u) << dialog.message;
    }
  }
}

// An empty kept string settles the matter before the payload counts: "not xml" gives "Success"
// here, where with a kept request it gives "<error/>".
TEST_F(DownloadRoadTest, AnswerWithNothingKeptSucceedsWithoutEffect) {
  for (const Dialog& dialog : kDialogs) {
    // The std::string is spelled out because a braced list in a range-for needs elements of one
    // type.
    for (const std::string& payload : {DialogAnswer("Accept"), std::string("not xml")}) {
      EXPECT_EQ(send(dialog.message, payload), "Success") << dialog.message << " " << payload;
      EXPECT_EQ(road(), Strings{}) << dialog.message;
      EXPECT_EQ(log, std::vector<Line>{}) << dialog.message;
    }
  }
  EXPECT_EQ(processor().flags, 0u);
}

// Both strings are filled, so an answer that cleared the wrong one, or both, would show.
TEST_F(DownloadRoadTest, EachAnswerTouchesOnlyItsOwnKeptRequest) {
  processor().pendingFirstDownloadRequest = DownloadRequest("F1");
  processor().pendingFileSyncRequest = DownloadRequest("S1");
  send("AlertResponseFileSync", DialogAnswer("No"));
  EXPECT_EQ(processor().pendingFirstDownloadRequest, DownloadRequest("F1"));
  EXPECT_EQ(processor().pendingFileSyncRequest, "");
}

}  // namespace
