#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "panel/panel_test_support.h"

namespace {

using hosting::HostMessage;
using paneltest::PanelTest;
using paneltest::SentByPanel;
using testhost::EnvelopeMismatches;
using testhost::LogLine;
using testhost::XmlElement;

class SessionHandlersTest : public PanelTest {
 protected:
  std::vector<LogLine> panelLines() const {
    std::vector<LogLine> out;
    for (const LogLine& line : host.logLines()) {
      if (line.component == "TESSALY_PANEL") out.push_back(line);
    }
    return out;
  }
};

TEST_F(SessionHandlersTest, SigningOutClearsTheUserStateAndKeepsTheRest) {
  TessalyAppBLMessageProcessor& p = processor();
  p.flags = TessalyAppBLMessageProcessor::kAnyAssetDownloadedYet |
            TessalyAppBLMessageProcessor::kMoodshelfFeatureFlag |
            TessalyAppBLMessageProcessor::kMoodshelfOneUpShown |
            TessalyAppBLMessageProcessor::kMoodshelfOneUpShownForOVEP;
  p.isOVEPEnabled = true;
  p.isPanelFrozen = true;
  p.isPrivateCloudAvailable = "true";
  p.viewInstances = {paneltest::kUiInstance, "ui-2"};
  p.pendingFileSyncRequest = "<xmldata><assetId>A1</assetId></xmldata>";
  p.pendingFirstDownloadRequest = "<xmldata><assetId>A2</assetId></xmldata>";
  p.pendingFreeUserRequest = "<xmldata><assetId>A3</assetId></xmldata>";
  p.isStorageQuotaExceeded = true;
  p.isProxyDialogShowing = true;
  p.isTessalyPanelEnabled = false;
  p.moodshelfFeatureFlagReceived = true;
  p.activeCloudId = "cloud-9";

  EXPECT_EQ(deliver("SigningOut", "<xmldata/>"), "Success");
  EXPECT_FALSE(lastAnswerOwned);

  EXPECT_EQ(p.flags, 0u);
  EXPECT_FALSE(p.isOVEPEnabled);
  EXPECT_FALSE(p.isPanelFrozen);
  EXPECT_EQ(p.isPrivateCloudAvailable, "false");
  EXPECT_EQ(p.viewInstances, std::set<std::string>{"ui-2"});
  EXPECT_EQ(p.pendingFileSyncRequest, "<xmldata><assetId>A1</assetId></xmldata>");
  EXPECT_EQ(p.pendingFirstDownloadRequest, "<xmldata><assetId>A2</assetId></xmldata>");
  EXPECT_EQ(p.pendingFreeUserRequest, "<xmldata><assetId>A3</assetId></xmldata>");
  EXPECT_TRUE(p.isStorageQuotaExceeded);
  EXPECT_TRUE(p.isProxyDialogShowing);
  EXPECT_FALSE(p.isTessalyPanelEnabled);
  EXPECT_TRUE(p.moodshelfFeatureFlagReceived);
  EXPECT_EQ(p.activeCloudId, "cloud-9");

  // The stored flags are left alone: nothing is sent anywhere.
  EXPECT_TRUE(host.messages().empty());
  const std::vector<LogLine> lines = panelLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 30);
  EXPECT_EQ(lines[0].module, "TessalyAppBL");
  EXPECT_EQ(lines[0].message, "Inside SigningOut");
}

TEST_F(SessionHandlersTest, SigningOutFromAnInstanceWithoutViewLeavesTheViewsAlone) {
  const std::set<std::string> views = {paneltest::kUiInstance, "ui-2"};
  for (const std::string source : {"ui-3", "UI-1", ""}) {
    processor().viewInstances = views;
    processor().flags = TessalyAppBLMessageProcessor::kAnyAssetDownloadedYet;
    EXPECT_EQ(deliver("SigningOut", "not xml", source), "Success") << source;
    EXPECT_EQ(processor().viewInstances, views) << source;
    EXPECT_EQ(processor().flags, 0u) << source;
  }
}

class GetAuthTokenTest : public SessionHandlersTest {};

TEST_F(GetAuthTokenTest, SendsTheBearerTokenToTheUiAppletAndAnswersWithItsReply) {
  const char* const kProfile =
      "<profile><user><profileData><UserGuid>G-1</UserGuid>"
      "<AccessToken>tok&amp;en</AccessToken></profileData></user></profile>";
  struct Case {
    const char* profile;  // null: the container gives no answer
    const char* uiReply;  // null: the UI applet gives no answer
    const char* payload;
    std::string header;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {kProfile, "<ok/>", "<xmldata/>", "bearer tok&en", "<ok/>"},
      {kProfile, "<ok/>", "not xml at all", "bearer tok&en", "<ok/>"},
      {kProfile, nullptr, "", "bearer tok&en", ""},
      {nullptr, "Success", "<xmldata/>", "bearer ", "Success"},
      {"<profile><profileData/></profile>", "Success", "<xmldata/>", "bearer ", "Success"},
      {"profile, not xml", "Success", "<xmldata/>", "Failure", "Success"},
  };
  for (const Case& c : cases) {
    const std::string tag = std::string(c.profile ? c.profile : "<no profile>") + " / " +
                            (c.uiReply ? c.uiReply : "<no reply>") + " / " + c.payload;
    if (c.profile) {
      host.answer("Q7Container_BL", "GetUserProfileXml", c.profile);
    } else {
      host.answerNull("Q7Container_BL", "GetUserProfileXml");
    }
    if (c.uiReply) {
      host.answer("TessalyPanel_UI", "AuthToken", c.uiReply);
    } else {
      host.answerNull("TessalyPanel_UI", "AuthToken");
    }
    host.clearMessages();

    EXPECT_EQ(deliver("GetAuthToken", c.payload), c.answer) << tag;
    const std::vector<HostMessage>& sent = host.messages();
    ASSERT_EQ(sent.size(), 2u) << tag;
    EXPECT_EQ(
        EnvelopeMismatches(sent[0], SentByPanel("Q7Container_BL", "GetUserProfileXml", false)), "")
        << tag;
    const HostMessage& token = sent[1];
    EXPECT_EQ(EnvelopeMismatches(token, SentByPanel("TessalyPanel_UI", "AuthToken", false)), "")
        << tag;
    EXPECT_EQ(testhost::RootName(token.xmlData), "xmldata") << tag;
    EXPECT_EQ(testhost::ChildElements(token.xmlData),
              (std::vector<XmlElement>{{"header", c.header, {{"param", "Authorization"}}}}))
        << tag;
  }
}

// Sign-out in the middle of the download road.
class SignOutRoadTest : public SessionHandlersTest {
 protected:
  void prepareHost() override {
    host.answer("Q7Container_BL", "GetUserProfileXml",
                "<profile><profileData><AccessToken>T-5</AccessToken></profileData></profile>");
  }

  void expectStartDownloadOf(const std::string& tag) {
    const std::vector<HostMessage> ui = host.messagesTo("TessalyPanel_UI");
    ASSERT_EQ(ui.size(), 1u) << tag;
    EXPECT_EQ(ui[0].message, "StartDownload") << tag;
    EXPECT_EQ(testhost::ChildElements(ui[0].xmlData),
              (std::vector<XmlElement>{{"assetId", "A9", {}},
                                       {"header", "bearer T-5", {{"param", "Authorization"}}}}))
        << tag;
  }

  const std::string kDownload =
      "<xmldata><action>Download</action><assetId>A9</assetId><sort>new</sort>"
      "<category>icons</category><oneUpView>false</oneUpView><isCopyOnly>true</isCopyOnly>"
      "<isDownloadOnly>false</isDownloadOnly></xmldata>";
  const std::string kAccept = "<xmldata><ContinueDownload>Accept</ContinueDownload></xmldata>";
};

TEST_F(SignOutRoadTest, AfterSignOutTheFirstDownloadDialogShowsAgain) {
  // Either bit lets a download through without the dialog until sign-out.
  for (const uint32_t bit : {TessalyAppBLMessageProcessor::kAnyAssetDownloadedYet,
                             TessalyAppBLMessageProcessor::kMoodshelfFeatureFlag}) {
    processor().flags = bit;
    host.clearMessages();
    EXPECT_EQ(deliver("WillStartDownload", kDownload), "Success") << bit;
    EXPECT_EQ(host.messageNamesTo("TessalyPanel_UI"), std::vector<std::string>{"StartDownload"})
        << bit;

    EXPECT_EQ(deliver("SigningOut", "<xmldata/>"), "Success") << bit;
    host.clearMessages();
    EXPECT_EQ(deliver("WillStartDownload", kDownload), "") << bit;
    EXPECT_EQ(host.messageNamesTo("TessalyPanel_UI"),
              std::vector<std::string>{"ShowNoAssetDownloadedDialog"})
        << bit;
    EXPECT_TRUE(host.messagesTo("FilesPanel_BL").empty()) << bit;
    EXPECT_EQ(processor().pendingFirstDownloadRequest, kDownload) << bit;
  }
}

TEST_F(SignOutRoadTest, RequestsKeptForADialogAreCarriedOnAfterSignOut) {
  struct Case {
    uint32_t flags;
    const char* fileSync;  // null: FilesPanel_BL gives no answer
    std::string dialog;
    std::string answer;
    std::vector<std::string> filesPanelAfter;
  };
  const std::vector<Case> cases = {
      {0,
       nullptr,
       "ShowNoAssetDownloadedDialog",
       "AlertResponseDownloadTessalyAsset",
       {"GetFileSyncPref"}},
      {TessalyAppBLMessageProcessor::kAnyAssetDownloadedYet,
       "<filePrefs><fileSync>paused</fileSync></filePrefs>",
       "ShowResumeSyncDialog",
       "AlertResponseFileSync",
       {"TurnFileSyncOn"}},
  };
  for (const Case& c : cases) {
    if (c.fileSync) {
      host.answer("FilesPanel_BL", "GetFileSyncPref", c.fileSync);
    } else {
      host.answerNull("FilesPanel_BL", "GetFileSyncPref");
    }
    processor().flags = c.flags;
    host.clearMessages();
    deliver("WillStartDownload", kDownload);
    EXPECT_EQ(host.messageNamesTo("TessalyPanel_UI"), std::vector<std::string>{c.dialog})
        << c.answer;

    EXPECT_EQ(deliver("SigningOut", "<xmldata/>"), "Success") << c.answer;
    host.clearMessages();
    EXPECT_EQ(deliver(c.answer, kAccept), "Success") << c.answer;
    EXPECT_EQ(host.messageNamesTo("FilesPanel_BL"), c.filesPanelAfter) << c.answer;
    expectStartDownloadOf(c.answer);
    EXPECT_TRUE(processor().pendingFirstDownloadRequest.empty()) << c.answer;
    EXPECT_TRUE(processor().pendingFileSyncRequest.empty()) << c.answer;
  }
}

}  // namespace
