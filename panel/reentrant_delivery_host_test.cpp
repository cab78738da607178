// Hosts deliver the next message while a synchronous send of the panel waits.
// Each case lets the host deliver one message from inside one send of a
// handler that keeps state across its sends, and checks what the UI applet
// and the peers then received.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/download_test_support.h"
#include "panel/host_test_support.h"
#include "testing/xml_children.h"

namespace {

using downloadtest::DialogAnswer;
using downloadtest::DownloadRequest;
using downloadtest::FileSyncReply;
using hosttest::FromUi;
using hosttest::UserContext;
using Strings = std::vector<std::string>;

struct Step {
  std::string name;
  std::string payload;
};

std::string FreeUserAnswer(const std::string& answer) {
  return "<xmldata><response>" + answer + "</response></xmldata>";
}

// What a case looks at, out of everything the host received.
using Observation = Strings (*)(const std::vector<testhost::HostMessage>&);

// The asset of every "StartDownload" the UI applet received, in order.
Strings StartedDownloads(const std::vector<testhost::HostMessage>& sent) {
  Strings out;
  for (const testhost::HostMessage& m : sent) {
    if (m.message == "StartDownload") out.push_back(testhost::ValueAt(m.xmlData, "//assetId"));
  }
  return out;
}

// The asset properties of every membership-dialog answer event, in order.
Strings FreeUserEvents(const std::vector<testhost::HostMessage>& sent) {
  Strings out;
  for (const testhost::HostMessage& m : sent) {
    if (m.targetID == "Analytics_CoreExt" && testhost::ValueAt(m.xmlData, "/event/eventCode") ==
                                                 "XELT_ASSETS_TESSALY_FREEUSERS_NOTIFICATION") {
      out.push_back(testhost::ValueAt(m.xmlData, "//eventParam[2]"));
    }
  }
  return out;
}

// The keys of every preference the panel wrote, in order.
Strings PreferenceWrites(const std::vector<testhost::HostMessage>& sent) {
  Strings out;
  for (const testhost::HostMessage& m : sent) {
    if (m.message == "SetValue") out.push_back(testhost::ValueAt(m.xmlData, "/q7prefs/key"));
  }
  return out;
}

// Every message the UI applet received but the start-up payload, in order.
Strings UiMessages(const std::vector<testhost::HostMessage>& sent) {
  Strings out;
  for (const testhost::HostMessage& m : sent) {
    if (m.targetType == "Applet" && m.targetID == "TessalyPanel_UI" && m.message != "INIT") {
      out.push_back(m.message);
    }
  }
  return out;
}

// The feature state the start-up payload of every "INIT" carried, in order.
Strings StartUpFeatureState(const std::vector<testhost::HostMessage>& sent) {
  Strings out;
  for (const testhost::HostMessage& m : sent) {
    if (m.message != "INIT") continue;
    out.push_back("disabled " + testhost::ValueAt(m.xmlData, "/xmldata/isPanelDisabled") +
                  ", shared library " +
                  testhost::ValueAt(m.xmlData, "/xmldata/moodshelfFeatureFlag"));
  }
  return out;
}

struct Case {
  const char* what;
  const char* fileSync;       // what FilesPanel_BL reports
  std::vector<Step> before;   // delivered first, one after the other
  Step handled;               // the delivery whose handler is looked at
  const char* insideTarget;   // inside the first send of `handled` to this
  const char* insideMessage;  // peer and message, the host delivers
  Step inside;                // this message
  std::vector<Step> after;    // delivered last
  Observation observe;        // looked at over the whole exchange
  Strings expected;
};

const char kAnalytics[] = "Analytics_CoreExt";
const char kEvent[] = "xelt.analytics.vxr.sendEvent";

const std::vector<Case>& Cases() {
  const std::string a1 = DownloadRequest("A1");
  const std::string a2 = DownloadRequest("A2");
  const Step firstDialog = {"WillStartDownload", a1};
  const Step acceptFirst = {"AlertResponseDownloadTessalyAsset", DialogAnswer("Accept")};
  const Step acceptSync = {"AlertResponseFileSync", DialogAnswer("Accept")};
  const Step unauthorized = {"ErrorDownloadUnauthorized", a1};
  const Step closeFreeUser = {"AlertResponseFreeUser", FreeUserAnswer("Close")};
  static const std::vector<Case> cases = {
      {"a duplicate resume-sync answer starts no second download",
       "paused",
       {firstDialog, acceptFirst},
       acceptSync,
       kAnalytics,
       kEvent,
       acceptSync,
       {},
       &StartedDownloads,
       {"A1"}},
      {"a download kept while the resume-sync answer turns sync on keeps its dialog",
       "paused",
       {firstDialog, acceptFirst},
       acceptSync,
       "FilesPanel_BL",
       "TurnFileSyncOn",
       {"WillStartDownload", a2},
       {acceptSync},
       &StartedDownloads,
       {"A1", "A2"}},
      {"a duplicate first-download answer starts no second download",
       "on",
       {firstDialog},
       acceptFirst,
       kAnalytics,
       kEvent,
       acceptFirst,
       {},
       &StartedDownloads,
       {"A1"}},
      {"a download kept while the first-download answer is counted keeps its dialog",
       "on",
       {firstDialog},
       acceptFirst,
       kAnalytics,
       kEvent,
       {"WillStartDownload", a2},
       {acceptFirst},
       &StartedDownloads,
       {"A1", "A2"}},
      {"a download started after a sign-out that came while it was marked marks it again",
       "on",
       {firstDialog},
       acceptFirst,
       "Q7Prefs_CoreExt",
       "SetValue",
       {"SigningOut", "<data/>"},
       {},
       &PreferenceWrites,
       {"anyAssetDownloadedYet", "anyAssetDownloadedYet"}},
      {"a second download while the first is marked marks it once",
       "on",
       {{"UserContextData", UserContext(true, true)}},
       {"WillStartDownload", a1},
       "Q7Prefs_CoreExt",
       "SetValue",
       {"WillStartDownload", a2},
       {},
       &PreferenceWrites,
       {"anyAssetDownloadedYet"}},
      {"the shared-library feature turned on while the click is counted is followed",
       "on",
       {},
       {"WillStartDownload", a1},
       kAnalytics,
       kEvent,
       {"UserContextData", UserContext(true, true)},
       {},
       &StartedDownloads,
       {"A1"}},
      {"a duplicate membership answer is counted once",
       "on",
       {unauthorized},
       closeFreeUser,
       kAnalytics,
       kEvent,
       closeFreeUser,
       {},
       &FreeUserEvents,
       {"icons,A1"}},
      {"an unauthorized download kept while an answer is counted keeps its dialog",
       "on",
       {unauthorized},
       closeFreeUser,
       kAnalytics,
       kEvent,
       {"ErrorDownloadUnauthorized", DownloadRequest("A2")},
       {closeFreeUser},
       &FreeUserEvents,
       {"icons,A1", "icons,A2"}},
      {"a panel disabled while it is being enabled gets no shared-library state",
       "on",
       {{"Init", "<data/>"}},
       {"UserContextData", UserContext(true, true)},
       "TessalyPanel_UI",
       "EnableTessaly",
       {"UserContextData", UserContext(true, false)},
       {},
       &UiMessages,
       {"HandleOVEPFeatureFlagChange", "EnableTessaly", "HandleOVEPFeatureFlagChange",
        "DisableTessaly"}},
      {"a view that quits while its start-up payload goes out is forgotten",
       "on",
       {},
       {"Init", "<data/>"},
       "TessalyPanel_UI",
       "INIT",
       {"OnUIQuit", paneltest::kUiInstance},
       {{"UserContextData", UserContext(true, true)}},
       &UiMessages,
       {}},
      {"an answer to the first-download dialog while it goes out finds the request",
       "on",
       {},
       firstDialog,
       "TessalyPanel_UI",
       "ShowNoAssetDownloadedDialog",
       acceptFirst,
       {},
       &StartedDownloads,
       {"A1"}},
      {"an answer to the resume-sync dialog while it goes out finds the request",
       "paused",
       {firstDialog},
       acceptFirst,
       "TessalyPanel_UI",
       "ShowResumeSyncDialog",
       acceptSync,
       {},
       &StartedDownloads,
       {"A1"}},
      {"an answer to the membership dialog while it goes out finds the request",
       "on",
       {},
       unauthorized,
       "TessalyPanel_UI",
       "ShowFreeUserDialog",
       closeFreeUser,
       {},
       &FreeUserEvents,
       {"icons,A1"}},
      // No view exists yet to be told of a user context that comes while the
      // start-up payload is built, so the payload must carry it.
      {"a user context delivered while the start-up payload asks for the client id is in it",
       "on",
       {},
       {"Init", "<data/>"},
       "Q7Container_BL",
       "getQDMClientID",
       {"UserContextData", UserContext(true, false)},
       {},
       &StartUpFeatureState,
       {"disabled true, shared library true"}},
      {"a user context delivered while the start-up payload asks for the profile is in it",
       "on",
       {},
       {"Init", "<data/>"},
       "Q7Container_BL",
       "GetUserProfileXml",
       {"UserContextData", UserContext(true, false)},
       {},
       &StartUpFeatureState,
       {"disabled true, shared library true"}},
      {"a second shared-library download while the one-up flag is written writes it once",
       "on",
       {{"UserContextData", UserContext(true, true)}},
       {"WillStartDownload", DownloadRequest("A1", "false", "false")},
       "Q7Prefs_CoreExt",
       "SetValue",
       {"WillStartDownload", DownloadRequest("A2", "false", "false")},
       {},
       &PreferenceWrites,
       {"moodshelfOneUpShown", "anyAssetDownloadedYet"}},
  };
  return cases;
}

class ReentrantDeliveryTest : public hosttest::HostedPanelTest,
                              public ::testing::WithParamInterface<size_t> {
 protected:
  void prepareHost() override {
    const Case& c = Cases()[GetParam()];
    host.answer("Q7Container_BL", "GetUserProfileXml", downloadtest::kProfile);
    host.answer("FilesPanel_BL", "GetFileSyncPref", FileSyncReply(c.fileSync));
    host.answer("FilesPanel_BL", "TurnFileSyncOn", "Success");
    host.answer("Q7Prefs_CoreExt", "SetValue", "Success");
    host.answer("Q7Prefs_CoreExt", "GetValue", "false");
    host.answer("TessalyPanel_UI", "", "<ok/>");
  }
};

TEST_P(ReentrantDeliveryTest, MessageDeliveredInsideASendFindsTheStateAsItStandsThen) {
  const Case& c = Cases()[GetParam()];
  for (const Step& step : c.before) deliver(step.name, step.payload);
  host.deliverDuring(c.insideTarget, c.insideMessage, FromUi(c.inside.name, c.inside.payload));
  deliver(c.handled.name, c.handled.payload);
  ASSERT_EQ(host.nestedAnswers().size(), 1u) << c.what << ": nothing was delivered inside";
  for (const Step& step : c.after) deliver(step.name, step.payload);
  EXPECT_EQ(c.observe(host.messages()), c.expected) << c.what;
  EXPECT_EQ(host.outstandingReplies(), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(KeptState, ReentrantDeliveryTest,
                         ::testing::Range<size_t>(0, Cases().size()));

}  // namespace
