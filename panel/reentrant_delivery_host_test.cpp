// Hosts deliver the next message while a synchronous send of the panel waits.
// Each case lets the host deliver one message from inside one send of a
// handler that keeps state across its sends, and checks what the UI applet
// and the peers then received.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

// The third member may be left out of a braced step, which then comes from the default view; only
// a step that needs another view names one.
struct Step {
  std::string name;
  std::string payload;
  std::string sourceInstance = paneltest::kUiInstance;  // the UI view that sends it
};

// The message is built anew on each call, so one step can serve several times in a case, for
// example as the handled message and again as its own duplicate.
hosting::HostMessage Delivered(const Step& step) {
  return testhost::UiToPanelMessage(step.name, step.payload, step.sourceInstance,
                                    paneltest::kInstance);
}

// `answer` goes in unescaped and so must hold no markup; the cases use plain words such as "Close"
// and "Learn".
std::string FreeUserAnswer(const std::string& answer) {
  return "<xmldata><response>" + answer + "</response></xmldata>";
}

// What a case looks at, out of everything the host received.
using Observation = Strings (*)(const std::vector<hosting::HostMessage>&);

// The asset of every "StartDownload" the UI applet received, in order.
Strings StartedDownloads(const std::vector<hosting::HostMessage>& sent) {
  Strings out;
  for (const hosting::HostMessage& m : sent) {
    // Each matching message adds an entry, so a download started twice shows as {"A1", "A1"} and
    // fails against {"A1"}. The match is by message name alone.
    if (m.message == "StartDownload") out.push_back(testhost::ValueAt(m.xmlData, "//assetId"));
  }
  return out;
}

// The asset properties of every membership-dialog answer event, in order.
Strings FreeUserEvents(const std::vector<hosting::HostMessage>& sent) {
  Strings out;
  for (const hosting::HostMessage& m : sent) {
    // Other events go to the same target, so the event code has to pick out the dialog's answers.
    if (m.targetID == "Analytics_CoreExt" && testhost::ValueAt(m.xmlData, "/event/eventCode") ==
                                                 "XELT_ASSETS_TESSALY_FREEUSERS_NOTIFICATION") {
      // XPath counts from 1: this is the second parameter, which holds a text such as "icons,A1".
      out.push_back(testhost::ValueAt(m.xmlData, "//eventParam[2]"));
    }
  }
  return out;
}

// The keys of every preference the panel wrote, in order.
Strings PreferenceWrites(const std::vector<hosting::HostMessage>& sent) {
  Strings out;
  for (const hosting::HostMessage& m : sent) {
    // Reads go out as "GetValue" and are left out, so the list shows how often the panel wrote a
    // key and in which order.
    if (m.message == "SetValue") out.push_back(testhost::ValueAt(m.xmlData, "/q7prefs/key"));
  }
  return out;
}

// Every message the UI applet received but the start-up payload, in order.
Strings UiMessages(const std::vector<hosting::HostMessage>& sent) {
  Strings out;
  for (const hosting::HostMessage& m : sent) {
    // With "INIT" left out, an expected empty list means that the view heard nothing beyond its
    // start-up payload.
    if (m.targetType == "Applet" && m.targetID == "TessalyPanel_UI" && m.message != "INIT") {
      out.push_back(m.message);
    }
  }
  return out;
}

// Every request the command centre received, in order.
Strings CommandCentreRequests(const std::vector<hosting::HostMessage>& sent) {
  Strings out;
  for (const hosting::HostMessage& m : sent) {
    // The command centre is told apart by its target type; the cases address it with an empty
    // target ID.
    if (m.targetType == "CmdCtr") out.push_back(m.message);
  }
  return out;
}

// The feature state the start-up payload of every "INIT" carried, in order.
Strings StartUpFeatureState(const std::vector<hosting::HostMessage>& sent) {
  Strings out;
  for (const hosting::HostMessage& m : sent) {
    if (m.message != "INIT") continue;
    // Both fields go into one string so that a case compares them together: after
    // UserContext(true, false) the entry reads "disabled true, shared library true".
    out.push_back("disabled " + testhost::ValueAt(m.xmlData, "/xmldata/isPanelDisabled") +
                  ", shared library " +
                  testhost::ValueAt(m.xmlData, "/xmldata/moodshelfFeatureFlag"));
  }
  return out;
}

// One exchange, played in the order `before`, `handled` with `inside` nested in it, `after`. Cases
// are filled in by position, so one that sets privateCloud has to spell out storageServiceRuns as
// well, which is why some end in false, "true".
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
  bool storageServiceRuns = false;     // the command centre's answer to isAppRunning
  // Null leaves the question without a prepared answer, which is not the same as answering
  // "false".
  const char* privateCloud = nullptr;  // FilesPanel_BL's answer to IsPrivateCloudAvailable
};

const char kAnalytics[] = "Analytics_CoreExt";
const char kEvent[] = "xelt.analytics.vxr.sendEvent";

// The table is built on the first call and kept for the rest of the run, so tests can hold
// references into it and need only an index as their parameter.
const std::vector<Case>& Cases() {
  // Two asset ids let the expected lists tell which request led to a download: {"A1", "A2"} means
  // that both went through, in that order.
  const std::string a1 = DownloadRequest("A1");
  const std::string a2 = DownloadRequest("A2");
  // With no asset downloaded yet, this request does not start a download. The panel keeps it,
  // sends "ShowNoAssetDownloadedDialog" and waits for the answer.
  const Step firstDialog = {"WillStartDownload", a1};
  // Accepting releases the kept request. With file sync "on" the download starts; with "paused"
  // the panel keeps it further and sends "ShowResumeSyncDialog". A duplicate that arrives while
  // the first answer is being counted must find the request already taken, or A1 would start
  // twice.
  const Step acceptFirst = {"AlertResponseDownloadTessalyAsset", DialogAnswer("Accept")};
  // Accepting here turns sync on and then starts the kept download. When A2 arrives inside
  // "TurnFileSyncOn", A1 is already on its way and A2 becomes the kept request. The handler must
  // not clear it when it resumes: the second accept in `after` has to find A2, giving {"A1",
  // "A2"}.
  const Step acceptSync = {"AlertResponseFileSync", DialogAnswer("Accept")};
  // A download refused as unauthorized is kept too, this time for the membership dialog that
  // "ShowFreeUserDialog" opens.
  const Step unauthorized = {"ErrorDownloadUnauthorized", a1};
  // Closing that dialog sends one analytics event naming the kept asset. A duplicate close adds
  // none, while a refusal of A2 that arrives during the count must stay kept, so that the next
  // close reports "icons,A2" after "icons,A1".
  const Step closeFreeUser = {"AlertResponseFreeUser", FreeUserAnswer("Close")};
  // The sign-out comes from a view other than the one whose message is being handled. Both cases
  // using it let FilesPanel_BL answer "true" for the private cloud after the sign-out; that late
  // answer must not enable the panel again, so "DisableTessaly" stays the last UI message and the
  // start-up payload says "disabled true".
  const Step otherViewSignsOut = {"SigningOut", "<data/>", "ui-2"};
  // An entry fails when a handler goes on with state it read before a send. Where a view quits
  // during a send, the messages that would have followed must not appear: quitting inside
  // "EnableTessaly" leaves the list ending there, without a shared-library state. The two cases
  // with a message inside the write of "anyAssetDownloadedYet" differ on purpose: a sign-out makes
  // the key be written again, a second download does not.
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
      {"a download accepted while the start-up reads the first-download preference stands",
       "on",
       {firstDialog},
       {"Init", "<data/>"},
       "Q7Prefs_CoreExt",
       "GetValue",
       acceptFirst,
       {{"WillStartDownload", a2}},
       &StartedDownloads,
       {"A1", "A2"}},
      {"a view that quits while it hears of a feature change hears no more of it",
       "on",
       {{"Init", "<data/>"}},
       {"UserContextData", UserContext(true, true)},
       "TessalyPanel_UI",
       "HandleOVEPFeatureFlagChange",
       {"OnUIQuit", paneltest::kUiInstance},
       {},
       &UiMessages,
       {"HandleOVEPFeatureFlagChange"}},
      {"a view that quits while the panel is enabled gets no shared-library state",
       "on",
       {{"Init", "<data/>"}},
       {"UserContextData", UserContext(true, true)},
       "TessalyPanel_UI",
       "EnableTessaly",
       {"OnUIQuit", paneltest::kUiInstance},
       {},
       &UiMessages,
       {"HandleOVEPFeatureFlagChange", "EnableTessaly"}},
      {"a view that quits while the cloud list is asked for hears nothing of it",
       "on",
       {{"Init", "<data/>"}},
       {"UpdateCloudList", "<data/>"},
       "FilesPanel_BL",
       "IsPrivateCloudAvailable",
       {"OnUIQuit", paneltest::kUiInstance},
       {},
       &UiMessages,
       {}},
      {"a panel frozen while it asks whether the storage service runs does not launch it",
       "on",
       {{"UserContextData", UserContext(true, true)}},
       {"ConnectToStorageServiceRequest", "<data/>"},
       "",
       "isAppRunning",
       {"freezePanel", "<data/>"},
       {},
       &CommandCentreRequests,
       {"isAppRunning"}},
      {"a sign-out while the panel asks whether the storage service runs sends no connect",
       "on",
       {{"UserContextData", UserContext(true, true)}},
       {"ConnectToStorageServiceRequest", "<data/>"},
       "",
       "isAppRunning",
       {"SigningOut", "<data/>"},
       {},
       &UiMessages,
       {},
       true},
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
      {"a sign-out while the cloud list is asked for is not undone by the answer",
       "on",
       {{"Init", "<data/>"}, {"UserContextData", UserContext(false, false)}},
       {"UpdateCloudList", "<data/>"},
       "FilesPanel_BL",
       "IsPrivateCloudAvailable",
       otherViewSignsOut,
       {},
       &UiMessages,
       {"HandleOVEPFeatureFlagChange", "EnableTessaly", "HandleMoodshelfFeatureFlagChange",
        "DisableTessaly"},
       false,
       "true"},
      {"a sign-out while the start-up payload asks for the private cloud is not undone by it",
       "on",
       {{"UpdateCloudList", "<data/>"}, {"UserContextData", UserContext(false, false)}},
       {"Init", "<data/>"},
       "FilesPanel_BL",
       "IsPrivateCloudAvailable",
       otherViewSignsOut,
       {},
       &StartUpFeatureState,
       {"disabled true, shared library false"},
       false,
       "true"},
  };
  return cases;
}

class ReentrantDeliveryTest : public hosttest::HostedPanelTest,
                              public ::testing::WithParamInterface<size_t> {
 protected:
  // These answers stay the same for the whole case. "GetFileSyncPref" goes on reporting c.fileSync
  // even after "TurnFileSyncOn" has succeeded, so in the paused cases a later request meets paused
  // sync again.
  void prepareHost() override {
    const Case& c = Cases()[GetParam()];
    host.answer("Q7Container_BL", "GetUserProfileXml", downloadtest::kProfile);
    host.answer("FilesPanel_BL", "GetFileSyncPref", FileSyncReply(c.fileSync));
    host.answer("FilesPanel_BL", "TurnFileSyncOn", "Success");
    host.answer("Q7Prefs_CoreExt", "SetValue", "Success");
    // The reply stays "false" after a write, so what the panel knows of an accepted download must
    // come from its own state. In the case where A1 is accepted while "Init" waits for this reply,
    // the late "false" must not undo the acceptance; otherwise A2 would get a dialog and not
    // start.
    host.answer("Q7Prefs_CoreExt", "GetValue", "false");
    // No message name is given, since the cases send the UI applet many different messages.
    host.answer("TessalyPanel_UI", "", "<ok/>");
    // This chooses between two paths: with "1" the panel would go on to connect to the service,
    // without it the panel would launch it. One case interrupts each path.
    if (c.storageServiceRuns) host.answer("", "isAppRunning", "1");
    if (c.privateCloud != nullptr) {
      host.answer("FilesPanel_BL", "IsPrivateCloudAvailable", c.privateCloud);
    }
  }
};

TEST_P(ReentrantDeliveryTest, MessageDeliveredInsideASendFindsTheStateAsItStandsThen) {
  const Case& c = Cases()[GetParam()];
  for (const Step& step : c.before) host.deliver(Delivered(step));
  // Set up only after `before` has been played, because those steps can make the same send. In the
  // first case the accepted dialog already sends an analytics event, and the duplicate would
  // arrive too early.
  host.deliverDuring(c.insideTarget, c.insideMessage, Delivered(c.inside));
  host.deliver(Delivered(c.handled));
  // Stops a case whose chosen send never took place. Such a case could otherwise pass for the
  // wrong reason, above all one that expects an empty list.
  ASSERT_EQ(host.nestedAnswers().size(), 1u) << c.what << ": nothing was delivered inside";
  for (const Step& step : c.after) host.deliver(Delivered(step));
  EXPECT_EQ(c.observe(host.messages()), c.expected) << c.what;
  // Replies count for the nested delivery as well as the outer ones, and none may be left over at
  // the end.
  EXPECT_EQ(host.outstandingReplies(), 0) << c.what;
}

// The range excludes its end, so it gives the indexes 0 to size - 1, and a new table entry becomes
// a test without a change here.
INSTANTIATE_TEST_SUITE_P(KeptState, ReentrantDeliveryTest,
                         ::testing::Range<size_t>(0, Cases().size()));

// The local configuration is loaded while the panel starts; a message the
// host delivers while the start-up sends wait (the registration of the
// panel's message types, the question for the configuration file's path)
// finds the values the configuration gives, as one delivered later does:
// a link opens the configured address, a start-up payload carries the
// configured storage host.
struct ConfigCase {
  // Unlike in the first table, the nested delivery happens inside a send of the start-up itself,
  // so there are no steps before it and no handled message to name.
  const char* what;
  const char* insideTarget;   // inside the start-up send to this peer
  const char* insideMessage;  // and message, the host delivers
  Step inside;
  const char* expected;  // what the container or the UI applet receives
};

const char kPathQuestion[] = "GetLocalConfigXmlPath";

// The expected values are the property values that prepareHost writes to the configuration file:
// "Learn" leads to UpgradeNowURL, the storage limit answer to ViewArchivedFilesUrl, and "OpenURL"
// names its property in the link. "Init" is tried inside both start-up sends, as the configured
// host must be known in either.
const std::vector<ConfigCase>& ConfigCases() {
  static const std::vector<ConfigCase> cases = {
      {"the plans page",
       "Q7Prefs_CoreExt",
       kPathQuestion,
       {"AlertResponseFreeUser", FreeUserAnswer("Learn")},
       "https://cfg.test/plans"},
      {"the archived files",
       "Q7Prefs_CoreExt",
       kPathQuestion,
       {"AlertResponseStorageLimitReached", "<data/>"},
       "https://cfg.test/archived"},
      {"a link by its resource key",
       "Q7Prefs_CoreExt",
       kPathQuestion,
       {"OpenURL", "<xmldata><link>ContactCustomerSupportURL</link></xmldata>"},
       "https://cfg.test/support"},
      {"the storage host while the path is asked for",
       "Q7Prefs_CoreExt",
       kPathQuestion,
       {"Init", "<data/>"},
       "stage.cfg.test"},
      {"the storage host while the message types are registered",
       "",
       "XELT.CmdCntr.registerMsg",
       {"Init", "<data/>"},
       "stage.cfg.test"},
  };
  return cases;
}

// Collects what the container or the UI applet receives in a list of its own and leaves the actual
// delivery to the start-up, so the exchange under test is half over when the test body begins.
class ConfigurationLoadTest : public hosttest::HostedPanelTest,
                              public ::testing::WithParamInterface<size_t> {
 protected:
  void prepareHost() override {
    // The file must exist and its path be answerable before the library starts, because the panel
    // asks for it then. The cfg.test values are recognisable, so a built-in address or host name
    // would fail the comparison.
    folder = paneltest::ServeLocalConfig(
        host,
        "<Q7Config><config><namespace name=\"com.pelmora.xelt.tessaly\">"
        "<property name=\"UpgradeNowURL\">https://cfg.test/plans</property>"
        "<property name=\"ViewArchivedFilesUrl\">https://cfg.test/archived"
        "</property><property name=\"ContactCustomerSupportURL\">"
        "https://cfg.test/support</property></namespace>"
        "<namespace name=\"xelt.panel.tessaly\">"
        "<property name=\"moodshelfStageStorageHostName\">stage.cfg.test"
        "</property></namespace></config></Q7Config>");
    ASSERT_FALSE(folder.empty());
    // Kept by the host itself: SetUp forgets what it saw while the panel started.
    host.answerWith("Q7Container_BL", "LaunchQDMJumpURL", [this](const hosting::HostMessage& m) {
      // The payload of a jump request is the bare address and is kept whole; that of "INIT" is a
      // document, from which the handler below takes the one value compared.
      received.push_back(m.xmlData);
      return std::optional<std::string>("jumped");
    });
    host.answerWith("TessalyPanel_UI", "INIT", [this](const hosting::HostMessage& m) {
      received.push_back(testhost::ValueAt(m.xmlData, "/xmldata/storageHostName"));
      return std::optional<std::string>("<ok/>");
    });
    const ConfigCase& c = ConfigCases()[GetParam()];
    // This has to be set up here: the send it waits for happens while the panel starts, before the
    // test body runs.
    host.deliverDuring(c.insideTarget, c.insideMessage, Delivered(c.inside));
  }
  // Runs after failed tests too, so the folder made under /tmp does not stay behind.
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string folder;
  // The first entry comes from the delivery during start-up, the second from the one in the test
  // body.
  Strings received;
};

TEST_P(ConfigurationLoadTest, MessageDeliveredWhileThePanelStartsFindsTheConfiguration) {
  const ConfigCase& c = ConfigCases()[GetParam()];
  ASSERT_EQ(host.nestedAnswers().size(), 1u) << c.what << ": nothing was delivered inside";
  host.deliver(Delivered(c.inside));
  EXPECT_EQ(received, (Strings{c.expected, c.expected})) << c.what;
  EXPECT_EQ(host.outstandingReplies(), 0) << c.what;
}

// The prefix is the same as in the first instantiation, but the suite name that follows it keeps
// the full test names apart.
INSTANTIATE_TEST_SUITE_P(KeptState, ConfigurationLoadTest,
                         ::testing::Range<size_t>(0, ConfigCases().size()));

}  // namespace
