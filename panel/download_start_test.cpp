/*
 * Runs the panel's download requests against a scripted host and checks which messages go out, in
 * what order, with what payload, and what the processor keeps afterwards. The fixture gives peers
 * that let a download through. A test then changes one answer or one processor member and compares
 * the complete road, so a missing, extra or misplaced message fails it. Most requests enter
 * through WillStartDownload. Tests that need an operation's own return value call the processor
 * directly and clear the host's records themselves where they compare them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "panel/download_test_support.h"

namespace {

using downloadtest::DownloadRequest;
using downloadtest::DownloadRoadTest;
using downloadtest::FileSyncReply;
using downloadtest::Line;
using downloadtest::Panel;
using downloadtest::Processor;
using paneltest::ExpectSentByPanel;
using Strings = std::vector<std::string>;

// The full road of a download that passes both gates. Order matters: the click event and the file
// sync question come before the profile is fetched, and StartDownload goes last because it carries
// the token from that profile.
const Strings kStarted = {
    "Analytics_CoreExt xelt.analytics.vxr.sendEvent XELT_ASSETS_TESSALY_OBJECT_CLICK",
    "FilesPanel_BL GetFileSyncPref", "Q7Container_BL GetUserProfileXml",
    "TessalyPanel_UI StartDownload"};
// The road of a download stopped by file sync. It ends at the dialog, so neither the profile
// question nor StartDownload may appear.
const Strings kResumeDialog = {
    "Analytics_CoreExt xelt.analytics.vxr.sendEvent XELT_ASSETS_TESSALY_OBJECT_CLICK",
    "FilesPanel_BL GetFileSyncPref", "TessalyPanel_UI ShowResumeSyncDialog"};
// SendStartDownloadToUI logs its entry, then processStartDownloadRequest logs its own. A log
// without the second line therefore means that no start request was being built.
const std::vector<Line> kStartLog = {Panel(30, "Inside SendStartDownloadToUI"),
                                     Panel(30, "Inside processStartDownloadRequest")};

// A panel that has seen a download before, so requests meet the gates at once.
class DownloadStartTest : public DownloadRoadTest {
 protected:
  // The base must run first, as it starts the panel and scripts the peers. The assignment replaces
  // the whole flag word, so the shared-library feature bit is clear here, and tests that need it
  // set flags again.
  void SetUp() override {
    DownloadRoadTest::SetUp();
    processor().flags = Processor::kAnyAssetDownloadedYet;
  }
};

// The gate compares the text of fileSync under filePrefs exactly. Case and blanks count, so "OFF"
// and "off " let the download start, as do an empty reply and no reply at all. The filePrefs
// element may sit below another root, but a bare fileSync root is not found.
TEST_F(DownloadStartTest, OnlyExactOffAndPausedStopAtTheFileSyncGate) {
  struct Case {
    std::optional<std::string> reply;  // nullopt: FilesPanel_BL gives no answer
    const char* dialogSync;            // null: the download starts
  };
  const Case cases[] = {
      {FileSyncReply("off"), "OFF"},
      {FileSyncReply("paused"), "ON"},
      {"<answer><filePrefs><fileSync>off</fileSync></filePrefs></answer>", "OFF"},
      {FileSyncReply("on"), nullptr},
      {FileSyncReply("OFF"), nullptr},
      {FileSyncReply("Paused"), nullptr},
      {FileSyncReply("off "), nullptr},
      {FileSyncReply(""), nullptr},
      {"<filePrefs><state>off</state></filePrefs>", nullptr},
      {"<fileSync>off</fileSync>", nullptr},
      {"off", nullptr},
      {"", nullptr},
      {std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    // The optional may be empty, so the label needs a substitute text.
    const std::string label = c.reply.value_or("<no answer>");
    if (c.reply) {
      host.answer("FilesPanel_BL", "GetFileSyncPref", *c.reply);
    } else {
      // All rows share one host, so silence has to be scripted too. Otherwise the reply set by the
      // row before would still be in place.
      host.answerNull("FilesPanel_BL", "GetFileSyncPref");
    }
    // A stopped row leaves its request in this member. Clearing it keeps the empty check of a
    // later started row from meeting the text of an earlier one.
    processor().pendingFileSyncRequest.clear();
    const std::string request = DownloadRequest();

    EXPECT_EQ(send("WillStartDownload", request), "Success") << label;
    // Replies that lack the expected element can make other components log a failed query. Started
    // rows compare the panel's own lines alone, so such lines do not disturb them.
    std::vector<Line> panelLines;
    for (const Line& line : log) {
      if (line.component == "TESSALY_PANEL") panelLines.push_back(line);
    }
    if (c.dialogSync != nullptr) {
      EXPECT_EQ(road(), kResumeDialog) << label;
      const hosting::HostMessage dialog = sent("ShowResumeSyncDialog");
      ExpectSentByPanel(dialog, "TessalyPanel_UI", "ShowResumeSyncDialog", false);
      EXPECT_EQ(testhost::RootName(dialog.xmlData), "xmldata") << label;
      // The dialog gets the state in its own words: "off" becomes OFF, while "paused" becomes ON.
      EXPECT_EQ(testhost::ChildTexts(dialog.xmlData), (downloadtest::Pairs{{"sync", c.dialogSync}}))
          << label;
      // The request is kept as the complete payload text, not just its asset identifier.
      EXPECT_EQ(processor().pendingFileSyncRequest, request) << label;
      // An empty log shows that SendStartDownloadToUI was not entered, since it logs a line on
      // entry.
      EXPECT_EQ(log, std::vector<Line>{}) << label;
    } else {
      EXPECT_EQ(road(), kStarted) << label;
      EXPECT_EQ(processor().pendingFileSyncRequest, "") << label;
      EXPECT_EQ(panelLines, kStartLog) << label;
    }
  }
}

// The question carries activeCloudId as its single child, so a changed active cloud must show in
// the next question.
TEST_F(DownloadStartTest, FileSyncIsAskedForTheActiveCloud) {
  processor().activeCloudId = "cloud-7";
  send("WillStartDownload", DownloadRequest());
  const hosting::HostMessage ask = sent("GetFileSyncPref");
  ExpectSentByPanel(ask, "FilesPanel_BL", "GetFileSyncPref", false);
  EXPECT_EQ(testhost::RootName(ask.xmlData), "request");
  EXPECT_EQ(testhost::ChildTexts(ask.xmlData), (downloadtest::Pairs{{"cloudId", "cloud-7"}}));
}

// The kept request is one slot and not a queue: after A1 and B2 are both stopped, B2 is there and
// A1 is gone.
TEST_F(DownloadStartTest, ASecondStoppedDownloadReplacesTheKeptRequest) {
  host.answer("FilesPanel_BL", "GetFileSyncPref", FileSyncReply("paused"));
  send("WillStartDownload", DownloadRequest("A1"));
  send("WillStartDownload", DownloadRequest("B2"));
  EXPECT_EQ(processor().pendingFileSyncRequest, DownloadRequest("B2"));
}

// The quota is looked at after file sync has let the request pass, inside SendStartDownloadToUI.
// With the quota exceeded the dialog takes the place of the profile question and of StartDownload.
TEST_F(DownloadStartTest, ExceededQuotaShowsTheOutOfStorageDialogAndDropsTheDownload) {
  // Feature on and bit 0 clear, so a started download would write the preference.
  processor().flags = Processor::kMoodshelfFeatureFlag;
  processor().isStorageQuotaExceeded = true;

  // The sender gets "Success" although nothing is downloaded, so this reply cannot tell a started
  // download from a dropped one.
  EXPECT_EQ(send("WillStartDownload", DownloadRequest()), "Success");
  EXPECT_EQ(road(),
            (Strings{"Analytics_CoreExt xelt.analytics.vxr.sendEvent "
                     "XELT_ASSETS_TESSALY_OBJECT_CLICK",
                     "FilesPanel_BL GetFileSyncPref", "TessalyPanel_UI OutOfStorageDialog"}));
  const hosting::HostMessage dialog = sent("OutOfStorageDialog");
  ExpectSentByPanel(dialog, "TessalyPanel_UI", "OutOfStorageDialog", false);
  EXPECT_EQ(dialog.xmlData, "<data/>");
  // No line from processStartDownloadRequest may follow: the quota dialog ends the operation
  // before a request is built.
  EXPECT_EQ(log, (std::vector<Line>{Panel(30, "Inside SendStartDownloadToUI"),
                                    Panel(30, "ShowWarningQuotaLimitExceeded")}));
  // The downloaded bit stays clear and both slots for kept requests stay empty, so nothing remains
  // that could resume this download.
  EXPECT_EQ(processor().flags & Processor::kAnyAssetDownloadedYet, 0u);
  EXPECT_EQ(processor().pendingFileSyncRequest, "");
  EXPECT_EQ(processor().pendingFirstDownloadRequest, "");
}

// WillStartDownload answers "Success" for started and stopped downloads alike, so the operations
// are called directly to see what they return. The UI's reply comes back unchanged, and a gate
// that stops the download gives an empty text.
TEST_F(DownloadStartTest, GateOperationsGiveTheirOwnOutputs) {
  const std::string request = DownloadRequest();
  struct Case {
    const char* label;
    // Each row must fill this, because the loop dereferences it without asking.
    std::optional<std::string> syncState;
    bool quotaExceeded;
    std::optional<std::string> uiReply;  // nullopt: the UI applet gives no answer
    std::string expected;
  };
  // Two different causes give the empty output: a UI that was asked but stayed silent, and a gate
  // that kept it from being asked.
  const Case cases[] = {
      {"started", "on", false, std::string(downloadtest::kStartReply), downloadtest::kStartReply},
      {"UI silent", "on", false, std::nullopt, ""},
      {"resume dialog", "off", false, std::string(downloadtest::kStartReply), ""},
      {"quota", "on", true, std::string(downloadtest::kStartReply), ""},
  };
  for (const Case& c : cases) {
    host.answer("FilesPanel_BL", "GetFileSyncPref", FileSyncReply(*c.syncState));
    if (c.uiReply) {
      host.answer("TessalyPanel_UI", "StartDownload", *c.uiReply);
    } else {
      host.answerNull("TessalyPanel_UI", "StartDownload");
    }
    processor().isStorageQuotaExceeded = c.quotaExceeded;
    EXPECT_EQ(processor().VerifyFileSyncStatusAndStartDownload(request).GetOutputStr(), c.expected)
        << c.label;
  }
  host.answer("TessalyPanel_UI", "StartDownload", downloadtest::kStartReply);
  // The last row leaves the quota exceeded, which would stop the direct call below.
  processor().isStorageQuotaExceeded = false;
  EXPECT_EQ(processor().SendStartDownloadToUI(request).GetOutputStr(), downloadtest::kStartReply);
  // The two messages have different scripted replies, so the output also proves which one was
  // sent.
  EXPECT_EQ(processor().SendStartMoodshelfDownloadToUI(request).GetOutputStr(),
            downloadtest::kMoodshelfReply);
}

TEST_F(DownloadStartTest, RequestWithoutAssetIdentifierSendsNothingAndFails) {
  struct Case {
    const char* request;
    // True where the request parses but yields no identifier. Text that is not XML fails without
    // this extra line.
    bool logsMissingId;
  };
  // The first assetId decides. In the third row it is empty, so the request fails although a
  // second one holds A2.
  const Case cases[] = {
      {"<xmldata><category>icons</category></xmldata>", true},
      {"<xmldata><assetId></assetId></xmldata>", true},
      {"<xmldata><assetId/><assetId>A2</assetId></xmldata>", true},
      {"not xml", false},
      {"", false},
  };
  for (const Case& c : cases) {
    using Operation = ProcessMessageOutput (Processor::*)(const std::string&);
    // Both operations share processStartDownloadRequest, so they must fail alike and differ in
    // their entry line alone.
    const std::pair<Operation, const char*> operations[] = {
        {&Processor::SendStartDownloadToUI, "Inside SendStartDownloadToUI"},
        {&Processor::SendStartMoodshelfDownloadToUI, "Inside SendStartMoodshelfDownloadToUI"}};
    for (const auto& [operation, entryLine] : operations) {
      // The operation is called without going through send, so lines from the round before have to
      // be cleared here or they would add to the exact list compared below.
      host.clearMessages();
      host.clearLogLines();
      const ProcessMessageOutput out = (processor().*operation)(c.request);
      std::vector<Line> panelLines;
      for (const Line& line : downloadtest::Lines(host)) {
        if (line.component == "TESSALY_PANEL") panelLines.push_back(line);
      }
      EXPECT_EQ(out.GetOutputStr(), "Failure") << c.request;
      EXPECT_EQ(road(), Strings{}) << c.request;
      std::vector<Line> expected = {Panel(30, entryLine),
                                    Panel(30, "Inside processStartDownloadRequest")};
      // The text names SendStartDownloadToUI for both operations, because the shared function
      // writes it.
      if (c.logsMissingId)
        expected.push_back(Panel(10, "SendStartDownloadToUI: assetId not available"));
      EXPECT_EQ(panelLines, expected) << c.request;
    }
  }
  // This is still the value from SetUp, so failed requests changed no flag.
  EXPECT_EQ(processor().flags, Processor::kAnyAssetDownloadedYet);
}

// Compares the unfiltered log, which fixes the place of the parser's own line: the query for the
// identifier misses first, and the panel reports the missing identifier after that.
TEST_F(DownloadStartTest, MissingIdentifierIsLoggedAfterTheWrappersOwnLine) {
  host.clearLogLines();
  EXPECT_EQ(processor().processStartDownloadRequest("<xmldata/>"), "Failure");
  EXPECT_EQ(downloadtest::Lines(host),
            (std::vector<Line>{Panel(30, "Inside processStartDownloadRequest"),
                               downloadtest::XmlQueryMiss("//assetId"),
                               Panel(10, "SendStartDownloadToUI: assetId not available")}));
}

// The preference is written before StartDownload goes out, and the bit in flags keeps the second
// download from writing it again.
TEST_F(DownloadStartTest, FirstStartedDownloadWritesTheDownloadedFlagOnce) {
  // Feature on so that no first-download dialog comes between; copy-only keeps
  // the shared-library road out of it.
  processor().flags = Processor::kMoodshelfFeatureFlag;

  EXPECT_EQ(send("WillStartDownload", DownloadRequest()), "Success");
  EXPECT_EQ(road(), (Strings{"Analytics_CoreExt xelt.analytics.vxr.sendEvent "
                             "XELT_ASSETS_TESSALY_OBJECT_CLICK",
                             "FilesPanel_BL GetFileSyncPref", "Q7Container_BL GetUserProfileXml",
                             "Q7Prefs_CoreExt SetValue anyAssetDownloadedYet",
                             "TessalyPanel_UI StartDownload"}));
  const hosting::HostMessage write = sent("SetValue");
  ExpectSentByPanel(write, "Q7Prefs_CoreExt", "SetValue", false);
  EXPECT_EQ(testhost::RootName(write.xmlData), "q7prefs");
  EXPECT_EQ(testhost::ChildTexts(write.xmlData),
            downloadtest::SetValueRequest("anyAssetDownloadedYet"));
  // The new bit is added to the word, so the feature bit that was set before must survive.
  EXPECT_EQ(processor().flags,
            Processor::kMoodshelfFeatureFlag | Processor::kAnyAssetDownloadedYet);
  EXPECT_EQ(log, kStartLog);

  EXPECT_EQ(send("WillStartDownload", DownloadRequest("B2")), "Success");
  // The road for B2 has no SetValue, although nothing but the first download has set the bit.
  EXPECT_EQ(road(), kStarted);
}

// The token goes out as "bearer " plus its text, in a header element whose param attribute is
// Authorization. Without a token the prefix stands alone with its trailing blank, and the download
// still starts.
TEST_F(DownloadStartTest, StartDownloadCarriesTheAssetAndTheBearerHeader) {
  struct Case {
    const char* label;
    std::optional<std::string> profile;  // nullopt: the container gives no profile
    std::string header;
  };
  const Case cases[] = {
      {"token", std::string(downloadtest::kProfile), "bearer tok-123"},
      {"no profile", std::nullopt, "bearer "},
      {"empty profile", std::string(""), "bearer "},
      {"no token element", std::string("<profileData><UserGuid>G</UserGuid></profileData>"),
       "bearer "},
      {"profile not XML", std::string("<profileData>"), "Failure"},
  };
  for (const Case& c : cases) {
    if (c.profile) {
      host.answer("Q7Container_BL", "GetUserProfileXml", *c.profile);
    } else {
      host.answerNull("Q7Container_BL", "GetUserProfileXml");
    }
    // The identifier is written with entities and reads as A&1< once parsed. It must be escaped
    // again when the start request is built, or that request would not be well-formed XML.
    EXPECT_EQ(send("WillStartDownload", DownloadRequest("A&amp;1&lt;")), "Success") << c.label;
    EXPECT_EQ(road(), kStarted) << c.label;
    const hosting::HostMessage profileAsk = sent("GetUserProfileXml");
    ExpectSentByPanel(profileAsk, "Q7Container_BL", "GetUserProfileXml", false);
    EXPECT_EQ(profileAsk.xmlData, "");

    const hosting::HostMessage start = sent("StartDownload");
    ExpectSentByPanel(start, "TessalyPanel_UI", "StartDownload", false);
    EXPECT_EQ(testhost::RootName(start.xmlData), "xmldata") << c.label;
    // Comparing whole element lists fixes the order, the attributes and the absence of further
    // children.
    const std::vector<testhost::XmlElement> expected = {
        {"assetId", "A&1<", {}}, {"header", c.header, {{"param", "Authorization"}}}};
    EXPECT_EQ(testhost::ChildElements(start.xmlData), expected) << c.label;
  }
}

// Both gates are set to stop an ordinary download, yet this one goes through. The road also shows
// that it sends no click event and no file sync question.
TEST_F(DownloadStartTest, SharedLibraryDownloadCarriesTheSameRequestWithoutGates) {
  processor().isStorageQuotaExceeded = true;
  host.answer("FilesPanel_BL", "GetFileSyncPref", FileSyncReply("off"));
  host.clearLogLines();
  const ProcessMessageOutput out =
      processor().SendStartMoodshelfDownloadToUI(DownloadRequest("M9"));
  EXPECT_EQ(downloadtest::Lines(host),
            (std::vector<Line>{Panel(30, "Inside SendStartMoodshelfDownloadToUI"),
                               Panel(30, "Inside processStartDownloadRequest")}));
  EXPECT_EQ(out.GetOutputStr(), downloadtest::kMoodshelfReply);
  EXPECT_EQ(road(), (Strings{"Q7Container_BL GetUserProfileXml",
                             "TessalyPanel_UI StartMoodshelfDownload"}));
  const hosting::HostMessage start = sent("StartMoodshelfDownload");
  ExpectSentByPanel(start, "TessalyPanel_UI", "StartMoodshelfDownload", false);
  // The payload has the same shape as that of StartDownload, so the message name is what tells the
  // UI which kind of download to begin.
  const std::vector<testhost::XmlElement> expected = {
      {"assetId", "M9", {}}, {"header", "bearer tok-123", {{"param", "Authorization"}}}};
  EXPECT_EQ(testhost::ChildElements(start.xmlData), expected);
}

}  // namespace
