#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "panel/download_test_support.h"
#include "panel/panel_test_support.h"

namespace {

using downloadtest::Line;
using downloadtest::Lines;
using downloadtest::Panel;
using paneltest::ExpectSentByPanel;
using Processor = TessalyAppBLMessageProcessor;
using hosting::HostMessage;
using testhost::XmlElement;

class AccountStateTest : public paneltest::PanelTest {
 protected:
  // Joins target and message name in sending order, so one comparison catches a missing, extra or
  // reordered message.
  std::vector<std::string> namesSent() const {
    std::vector<std::string> out;
    for (const HostMessage& m : host.messages()) out.push_back(m.targetID + " " + m.message);
    return out;
  }
};

// The second round sends text that is not XML to show that the payload is never parsed and that
// the flag stays set. The empty answer must also come back as a text the host does not have to
// free.
TEST_F(AccountStateTest, ProxyDialogAnswersEmptyAndStaysShowing) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(send("ShowingProxyDialog", i == 0 ? "<data/>" : "not xml"), "") << i;
    EXPECT_FALSE(lastAnswerOwned) << i;
    EXPECT_TRUE(processor().isProxyDialogShowing) << i;
    EXPECT_TRUE(host.messages().empty()) << i;
    EXPECT_TRUE(log.empty()) << i;
  }
}

TEST_F(AccountStateTest, FreezeFollowsTheLastMessageAndGatesTheStorageConnection) {
  // The feature flag and the running-app reply stay the same through all steps, so a change in the
  // connect answer can come only from isPanelFrozen.
  processor().flags = Processor::kMoodshelfFeatureFlag;
  host.answer("", "isAppRunning", "1");
  struct Step {
    const char* message;
    bool frozen;
    const char* connectAnswer;
  };
  // Repeated messages show that the freeze is a plain switch and not a counter: two freezes in a
  // row are undone by a single unfreeze, after which connecting gives Success.
  const std::vector<Step> steps = {
      {"freezePanel", true, "Failure"},    {"freezePanel", true, "Failure"},
      {"unFreezePanel", false, "Success"}, {"freezePanel", true, "Failure"},
      {"unFreezePanel", false, "Success"}, {"unFreezePanel", false, "Success"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(send(s.message, "not xml"), "Success") << s.message;
    EXPECT_EQ(processor().isPanelFrozen, s.frozen) << s.message;
    // Must be checked before the connect request below, whose own traffic and log lines would
    // replace these.
    EXPECT_TRUE(host.messages().empty()) << s.message;
    EXPECT_TRUE(log.empty()) << s.message;
    EXPECT_EQ(send("ConnectToStorageServiceRequest", ""), s.connectAnswer) << s.message;
  }
}

TEST_F(AccountStateTest, UpdateAccessTokenSendsTheTokenWithoutPrefixAndNeverLogsIt) {
  struct Case {
    std::optional<std::string> profile;
    std::string token;
  };
  // The first token is escaped in the profile and expected in plain form, so it has to survive
  // being parsed, written into a new request and parsed again. A profile without a token, or no
  // profile at all, still leads to a message, with an empty accessToken.
  const std::vector<Case> cases = {
      {"<p><profileData><UserGuid>G</UserGuid><AccessToken>s3cr&amp;t-T0K</AccessToken>"
       "</profileData></p>",
       "s3cr&t-T0K"},
      {"<p><profileData><UserGuid>G</UserGuid></profileData></p>", ""},
      {std::nullopt, ""},
      {"profile, not xml", "Failure"},
  };
  for (const Case& c : cases) {
    const std::string tag = c.profile.value_or("<no answer>");
    if (c.profile) {
      host.answer("Q7Container_BL", "GetUserProfileXml", *c.profile);
    } else {
      host.answerNull("Q7Container_BL", "GetUserProfileXml");
    }
    // The handler drops the UI's reply, so this text must not turn up in the answer, which stays
    // "Success".
    host.answer("TessalyPanel_UI", "UpdateAccessToken", "<ignored/>");

    EXPECT_EQ(send("UpdateAccessToken", "<data/>"), "Success") << tag;
    // Asserts rather than expects, since messages()[1] is read next. The order matters too: the
    // token has to be fetched before it can be passed on.
    ASSERT_EQ(namesSent(), (std::vector<std::string>{"Q7Container_BL GetUserProfileXml",
                                                     "TessalyPanel_UI UpdateAccessToken"}))
        << tag;
    const HostMessage& m = host.messages()[1];
    ExpectSentByPanel(m, "TessalyPanel_UI", "UpdateAccessToken", false);
    EXPECT_EQ(testhost::RootName(m.xmlData), "data") << tag;
    EXPECT_EQ(testhost::ChildElements(m.xmlData),
              (std::vector<XmlElement>{{"accessToken", c.token, {}}}))
        << tag;
    ASSERT_FALSE(log.empty()) << tag;
    EXPECT_EQ(log[0], Panel(30, "Inside UpdateAccessToken")) << tag;
    // With a usable token the opening line must be the only one logged. The search uses just the
    // tail "T0K", which follows the ampersand and so would be found whether the token was logged
    // escaped or plain.
    if (c.token == "s3cr&t-T0K") {
      EXPECT_EQ(log.size(), 1u) << tag;
      for (const Line& line : log) {
        EXPECT_EQ(line.message.find("T0K"), std::string::npos) << line;
      }
    }
  }
}

TEST_F(AccountStateTest, UpdateCloudListStoresTheReplyAndTellsAViewWhetherThePanelIsEnabled) {
  struct Case {
    std::optional<std::string> reply;
    bool panelEnabled;
    bool withView;
    std::string stored;
    std::vector<std::string> toUi;
  };
  // An already enabled panel gives EnableTessaly even when the reply is "false"; otherwise only
  // the exact text "true" does, and "TRUE" or "1" leads to DisableTessaly. The last two rows have
  // no view: the reply is still stored, but the UI is told nothing.
  const std::vector<Case> cases = {
      {"true", false, true, "true", {"EnableTessaly"}},
      {"TRUE", false, true, "TRUE", {"DisableTessaly"}},
      {"1", false, true, "1", {"DisableTessaly"}},
      {std::nullopt, false, true, "", {"DisableTessaly"}},
      {"false", true, true, "false", {"EnableTessaly"}},
      {"true", false, false, "true", {}},
      {std::nullopt, true, false, "", {}},
  };
  for (const Case& c : cases) {
    const std::string tag = c.reply.value_or("<no reply>") + (c.withView ? " view" : " no view");
    if (c.reply) {
      host.answer("FilesPanel_BL", "IsPrivateCloudAvailable", *c.reply);
    } else {
      host.answerNull("FilesPanel_BL", "IsPrivateCloudAvailable");
    }
    processor().isTessalyPanelEnabled = c.panelEnabled;
    // A starting value that no reply uses, so the cases without a reply prove that an empty text
    // is really written over the old one.
    processor().isPrivateCloudAvailable = "unset";
    processor().viewInstances.clear();
    if (c.withView) processor().viewInstances.insert(paneltest::kUiInstance);

    EXPECT_EQ(send("UpdateCloudList", "not xml"), "Success") << tag;
    EXPECT_EQ(processor().isPrivateCloudAvailable, c.stored) << tag;
    // The question to FilesPanel_BL goes out with or without a view; only the state message
    // depends on one.
    ASSERT_EQ(host.messages().size(), 1 + c.toUi.size()) << tag;
    const HostMessage& ask = host.messages()[0];
    ExpectSentByPanel(ask, "FilesPanel_BL", "IsPrivateCloudAvailable", false);
    EXPECT_EQ(ask.xmlData, "") << tag;
    std::vector<Line> lines = {Panel(30, "Inside UpdateCloudList")};
    if (!c.toUi.empty()) {
      const HostMessage& state = host.messages()[1];
      ExpectSentByPanel(state, "TessalyPanel_UI", c.toUi[0], false);
      EXPECT_EQ(state.xmlData, "<data/>") << tag;
      lines.push_back(Panel(30, "Inside handleTessalyPanelFeatureState"));
    }
    EXPECT_EQ(log, lines) << tag;
  }
}

TEST_F(AccountStateTest, UpdateCloudListPassesTheSharedLibraryStateOnWhenTheEntryWasSeen) {
  host.answer("FilesPanel_BL", "IsPrivateCloudAvailable", "false");
  processor().viewInstances = {paneltest::kUiInstance};
  processor().flags = Processor::kMoodshelfFeatureFlag;
  // Marking the entry as received is what adds the third message here, and it must follow the
  // enable message.
  processor().moodshelfFeatureFlagReceived = true;
  EXPECT_EQ(send("UpdateCloudList", ""), "Success");
  EXPECT_EQ(namesSent(),
            (std::vector<std::string>{"FilesPanel_BL IsPrivateCloudAvailable",
                                      "TessalyPanel_UI EnableTessaly",
                                      "TessalyPanel_UI HandleMoodshelfFeatureFlagChange"}));
}

// A missing free value drops the whole storage element, while an empty text still writes an empty
// free element. The used value of 5 is below the limit, so reading it in place of free would
// wrongly set the flag in the cases that expect it clear.
std::string Quota(const std::string& status, const std::optional<std::string>& free) {
  std::string xml = "<response><status>" + status + "</status>";
  if (free) xml += "<storage><used>5</used><free>" + *free + "</free></storage>";
  return xml + "</response>";
}

TEST_F(AccountStateTest, QuotaResponseAndPushSetTheExceededFlagBelowTen) {
  struct Case {
    std::string payload;
    bool exceeded;
    std::string logged;  // the text in the freeSpace line
  };
  // The limit is strict: 9 sets the flag and 10 does not. Hexadecimal is accepted, so "0x10" reads
  // as 16 and "0X9" as 9. 1099511627776 is 2 to the power 40; cut to 32 bits it would become 0 and
  // count as exhausted. The wrapped case shows that the response is found at any depth.
  const std::vector<Case> cases = {
      {Quota("success", "9"), true, "9"},
      {Quota("success", "10"), false, "10"},
      {Quota("success", "-1"), true, "-1"},
      {Quota("success", "0x10"), false, "0x10"},
      {Quota("success", "0X9"), true, "0X9"},
      {Quota("success", "1099511627776"), false, "1099511627776"},
      {Quota("success", ""), true, ""},
      // Without a free value the status text stands in for it and reads as 0.
      {Quota("success", std::nullopt), true, "success"},
      {"<wrapper>" + Quota("success", "12") + "</wrapper>", false, "12"},
  };
  for (const std::string name : {"xelt.files.QuotaResponse", "xelt.files.QuotaPush"}) {
    for (const Case& c : cases) {
      // Starting from both values proves that a good response clears the flag as well as sets it.
      for (const bool before : {false, true}) {
        const std::string tag = name + " " + c.payload;
        processor().isStorageQuotaExceeded = before;
        EXPECT_EQ(send(name, c.payload), "Success") << tag;
        EXPECT_EQ(processor().isStorageQuotaExceeded, c.exceeded) << tag;
        EXPECT_TRUE(host.messages().empty()) << tag;
        ASSERT_FALSE(log.empty()) << tag;
        EXPECT_EQ(log.front(), Panel(10, "Received quota response from Tidewell: " + c.payload))
            << tag;
        EXPECT_EQ(log.back(), Panel(30, "Received freeSpace:'" + c.logged +
                                            "' in quota response from Tidewell."))
            << tag;
      }
    }
  }
}

TEST_F(AccountStateTest, QuotaMessagesThatFailLeaveTheFlagAsItWas) {
  // The status must be exactly "success", so "Success" fails as well. Where a free value is given
  // it is 100, which would clear the flag if it were used; the runs that start with the flag set
  // would notice.
  const std::vector<std::string> payloads = {
      Quota("Success", "100"),
      Quota("failure", "100"),
      Quota("", "100"),
      "<response><storage><free>100</free></storage></response>",
      "not xml",
      "",
  };
  for (const std::string name : {"xelt.files.QuotaResponse", "xelt.files.QuotaPush"}) {
    for (const std::string& payload : payloads) {
      for (const bool before : {false, true}) {
        processor().isStorageQuotaExceeded = before;
        EXPECT_EQ(send(name, payload), "Failure") << name << " " << payload;
        EXPECT_EQ(processor().isStorageQuotaExceeded, before) << name << " " << payload;
        EXPECT_TRUE(host.messages().empty()) << payload;
        ASSERT_FALSE(log.empty()) << payload;
        EXPECT_EQ(log.front(), Panel(10, "Received quota response from Tidewell: " + payload));
        // The free-space line is logged at level 30, so its absence shows that the handler
        // returned before it reached the quota value.
        for (const Line& line : log) EXPECT_NE(line.level, 30) << line;
      }
    }
  }
}

TEST_F(AccountStateTest, ActiveCloudChangeIsKeptAndPassedToTheUi) {
  struct Case {
    std::string payload;
    std::string cloudId;
  };
  // Only the first clouds element under message counts: in the third case it has no activeCloud,
  // so the id becomes empty although a second element names one. Well-formed XML without a usable
  // id still succeeds and overwrites "previous" with an empty text.
  const std::vector<Case> cases = {
      {"<message><body><clouds other=\"x\" activeCloud=\"cloud-7\"><cloud id=\"a\"/></clouds>"
       "</body></message>",
       "cloud-7"},
      {"<message><clouds activeCloud=\"c&amp;1\"/></message>", "c&1"},
      {"<message><clouds/><clouds activeCloud=\"second\"/></message>", ""},
      {"<message><body/></message>", ""},
      {"<other><clouds activeCloud=\"outside\"/></other>", ""},
  };
  for (const Case& c : cases) {
    processor().activeCloudId = "previous";
    EXPECT_EQ(send("any.twel.app.UpdateActiveCloudCompleted", c.payload), "Success") << c.payload;
    EXPECT_EQ(processor().activeCloudId, c.cloudId) << c.payload;
    ASSERT_EQ(host.messages().size(), 1u) << c.payload;
    const HostMessage& m = host.messages()[0];
    ExpectSentByPanel(m, "TessalyPanel_UI", "UpdateActiveCloudCompleted", true);
    EXPECT_EQ(testhost::RootName(m.xmlData), "data") << c.payload;
    EXPECT_EQ(testhost::ChildElements(m.xmlData),
              (std::vector<XmlElement>{{"activeCloudId", c.cloudId, {}}}))
        << c.payload;
    ASSERT_FALSE(log.empty()) << c.payload;
    EXPECT_EQ(log[0], Panel(30, "Inside UpdateActiveCloudCompleted")) << c.payload;
  }
}

// Unlike well-formed XML that names no cloud, text that cannot be parsed fails before the
// assignment, so the old id stays and the UI is not told.
TEST_F(AccountStateTest, ActiveCloudMessageThatIsNotXmlChangesNothing) {
  processor().activeCloudId = "previous";
  EXPECT_EQ(send("any.twel.app.UpdateActiveCloudCompleted", "clouds activeCloud=x"), "Failure");
  EXPECT_EQ(processor().activeCloudId, "previous");
  EXPECT_TRUE(host.messages().empty());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], Panel(30, "Inside UpdateActiveCloudCompleted"));
}

TEST_F(AccountStateTest, TheActiveCloudTravelsWithTheNextFileSyncRequest) {
  host.answer("FilesPanel_BL", "GetFileSyncPref", downloadtest::FileSyncReply("on"));
  processor().flags = Processor::kAnyAssetDownloadedYet;
  // This must come before the download request, which carries no cloud of its own in the check
  // below: the id reaches the request through activeCloudId.
  send("any.twel.app.UpdateActiveCloudCompleted",
       "<message><clouds activeCloud=\"cloud-3\"/></message>");
  send("WillStartDownload", downloadtest::DownloadRequest());
  // Filtered by target, so whatever the download sends to other applets does not affect the count.
  const std::vector<HostMessage> files = host.messagesTo("FilesPanel_BL");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].message, "GetFileSyncPref");
  EXPECT_EQ(testhost::ChildTexts(files[0].xmlData),
            (std::vector<std::pair<std::string, std::string>>{{"cloudId", "cloud-3"}}));
}

}  // namespace
