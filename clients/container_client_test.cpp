#include "clients/container_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/envelope.h"
#include "testing/fake_host.h"
#include "testing/recording_logger.h"
#include "testing/xml_children.h"

namespace {

using hosting::HostMessage;
using testhost::Envelope;
using testhost::EnvelopeMismatches;
using testhost::FakeHost;

const char kTarget[] = "Q7Container_BL";
const char kContainer[] = "<container/>";

ContainerClientInfo PanelInfo() {
  return {"TessalyPanel_BL", "4.2", "panel-inst-7", kTarget, "1.0"};
}

ActionReceiverClientInfo PanelReceiver() { return {"TessalyPanel_BL", "4.2", "panel-inst-7"}; }
ActionReceiverClientInfo OtherReceiver() { return {"Other_UI", "9.9", "other-1"}; }

// Builds the expected payload of a record command: the record as the caller
// made it, with the receiver the client is to write into it.
template <typename Record>
std::string WithReceiver(Record record, const ActionReceiverClientInfo& receiver) {
  record.receiver = receiver;
  return record.toXmlString();
}

StatusBarData SampleStatusBar() {
  StatusBarData data;
  data.message = "Syncing <3> files";
  data.receiver = OtherReceiver();
  return data;
}
AlertData SampleAlert() {
  AlertData data;
  data.titleText = "No network";
  data.receiver = OtherReceiver();
  return data;
}
AlertWithListData SampleAlertWithList() {
  AlertWithListData data;
  data.receiver = OtherReceiver();
  return data;
}
TrayNotificationData SampleTray() {
  TrayNotificationData data;
  data.title = "Done";
  data.receiver = OtherReceiver();
  return data;
}
DockData SampleDock() {
  DockData data;
  data.count = 5;
  return data;
}
PinData SamplePin() {
  PinData data;
  data.type = PinData::PinType::error;
  data.index = 2;
  return data;
}
HeaderBarData SampleHeaderBar() {
  HeaderBarData data;
  data.progress = "40%";
  data.data = {{"actionMessage", "OnHeader"}};
  return data;
}
NotificationIconData SampleIcon() {
  NotificationIconData data;
  data.iconType = NotificationIconData::NotificationIconType::syncerror;
  return data;
}
QDMJumpUrlData SampleJumpUrl() {
  QDMJumpUrlData data;
  data.clientId = "tessaly";
  data.proxyPassword = "pw";
  return data;
}
SelfUpdateData SampleSelfUpdate() {
  SelfUpdateData data;
  data.arguments = {{"channel", "beta"}};
  return data;
}

class ContainerClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gateway.registerHost(host.table())); }
  void TearDown() override {
    EXPECT_EQ(host.repliesHanded(), host.repliesFreed());
    EXPECT_EQ(host.badFrees(), 0);
  }

  // The one message the host saw, with the fields every command shares.
  HostMessage onlyMessage(const std::string& label) {
    EXPECT_EQ(host.messages().size(), 1u) << label;
    if (host.messages().size() != 1u) return HostMessage();
    const HostMessage& m = host.messages()[0];
    // Only the commands that carry the proxy password ask the host not to log.
    const bool carriesSecret = m.message == "OpenQDMJumpURL" || m.message == "GetProxyCredentials";
    EXPECT_EQ(EnvelopeMismatches(m, Envelope()
                                        .to("Applet", kTarget, "1.0", "")
                                        .from("TessalyPanel_BL", "4.2", "panel-inst-7")
                                        .logged(!carriesSecret)
                                        .external(false)),
              "")
        << label;
    EXPECT_EQ(m.requestID, "") << label;
    return m;
  }

  FakeHost host;
  ExternalGatewayBase gateway;
  ContainerClient client{PanelInfo(), &gateway};
};

// A command of the table: how to run it, what the host must see, and whether
// its result is the true-reply rule.
struct Command {
  std::string label;
  std::function<bool(ContainerClient&)> run;
  std::string message;
  bool isAsync;
  bool mainThread;
  std::string payload;
};

std::vector<Command> TrueReplyCommands() {
  const ActionReceiverClientInfo panel = PanelReceiver();
  return {
      {"showStatusBar",
       [](ContainerClient& c) {
         StatusBarData d = SampleStatusBar();
         return c.showStatusBar(d);
       },
       "ShowStatusBar", true, false, WithReceiver(SampleStatusBar(), panel)},
      {"hideStatusBar", [](ContainerClient& c) { return c.hideStatusBar(); }, "HideStatusBar", true,
       false, kContainer},
      {"ShowFileOpenDialog()", [](ContainerClient& c) { return c.ShowFileOpenDialog(); },
       "ShowFileOpenDialog", true, true, kContainer},
      {"ShowFileOpenDialog(text)",
       [](ContainerClient& c) { return c.ShowFileOpenDialog("<types>svg</types>"); },
       "ShowFileOpenDialogWithData", true, true, "<types>svg</types>"},
      {"ShowFileOpenDialog(empty)",
       [](ContainerClient& c) { return c.ShowFileOpenDialog(std::string()); },
       "ShowFileOpenDialogWithData", true, true, ""},
      {"ShowProxyDialog", [](ContainerClient& c) { return c.ShowProxyDialog(); }, "ShowProxyDialog",
       true, false, kContainer},
      {"showNavigationBar", [](ContainerClient& c) { return c.showNavigationBar(); },
       "ShowNavigationBar", true, false, kContainer},
      {"showBottomBarWithClose",
       [](ContainerClient& c) { return c.showBottomBarWithClose("<bar id=\"1\"/>"); },
       "ShowBottomBarWithClose", true, false, "<bar id=\"1\"/>"},
      {"removeBottomBarWithClose",
       [](ContainerClient& c) { return c.removeBottomBarWithClose("not xml"); },
       "RemoveBottomBarWithClose", true, false, "not xml"},
      {"hideNavigationBar", [](ContainerClient& c) { return c.hideNavigationBar(); },
       "HideNavigationBar", true, false, kContainer},
      {"updateDock",
       [](ContainerClient& c) {
         DockData d = SampleDock();
         return c.updateDock(d);
       },
       "UpdateDock", true, false, SampleDock().toXmlString()},
      {"pinNavigationTab",
       [](ContainerClient& c) {
         PinData d = SamplePin();
         return c.pinNavigationTab(d);
       },
       "PinNavigationTab", true, false, SamplePin().toXmlString()},
      {"showHeaderBar",
       [](ContainerClient& c) {
         HeaderBarData d = SampleHeaderBar();
         return c.showHeaderBar(d);
       },
       "ShowHeaderBar", true, false, SampleHeaderBar().toXmlString()},
      {"hideHeaderBar", [](ContainerClient& c) { return c.hideHeaderBar(); }, "HideHeaderBar", true,
       false, kContainer},
      {"changeNotificationIcon",
       [](ContainerClient& c) {
         NotificationIconData d = SampleIcon();
         return c.changeNotificationIcon(d);
       },
       "ChangeNotificationIcon", true, false, SampleIcon().toXmlString()},
      {"showAlert",
       [](ContainerClient& c) {
         AlertData d = SampleAlert();
         return c.showAlert(d);
       },
       "ShowAlert", false, false, WithReceiver(SampleAlert(), panel)},
      {"ShowContinueOfflineBar",
       [](ContainerClient& c) {
         AlertData d = SampleAlert();
         return c.ShowContinueOfflineBar(d);
       },
       "ShowContinueOfflineBar", false, false, WithReceiver(SampleAlert(), panel)},
      {"showWaitingSpinnerToUI", [](ContainerClient& c) { return c.showWaitingSpinnerToUI(); },
       "ShowWaitingSpinner", false, false, ""},
      {"showAlertWithList",
       [](ContainerClient& c) {
         AlertWithListData d = SampleAlertWithList();
         return c.showAlertWithList(d);
       },
       "ShowAlertWithList", true, false, WithReceiver(SampleAlertWithList(), panel)},
      {"showTrayNotification",
       [](ContainerClient& c) {
         TrayNotificationData d = SampleTray();
         return c.showTrayNotification(d, false);
       },
       "ShowTrayNotification", true, false, WithReceiver(SampleTray(), panel)},
      {"enableSignOut", [](ContainerClient& c) { return c.enableSignOut(); }, "EnableSignOut", true,
       false, kContainer},
      {"disableSignOut", [](ContainerClient& c) { return c.disableSignOut(); }, "DisableSignOut",
       true, false, kContainer},
      {"enableMainWindowToHide", [](ContainerClient& c) { return c.enableMainWindowToHide(); },
       "EnableMainWindowToHide", true, false, kContainer},
      {"disableMainWindowToHide", [](ContainerClient& c) { return c.disableMainWindowToHide(); },
       "DisableMainWindowToHide", true, false, kContainer},
      {"openHelpLink", [](ContainerClient& c) { return c.openHelpLink(); }, "OpenHelpLink", true,
       false, kContainer},
      {"enableQuit", [](ContainerClient& c) { return c.enableQuit(); }, "EnableQuit", true, false,
       kContainer},
      {"disableQuit", [](ContainerClient& c) { return c.disableQuit(); }, "DisableQuit", true,
       false, kContainer},
      {"enablePreferences", [](ContainerClient& c) { return c.enablePreferences(); },
       "EnablePreferences", true, false, kContainer},
      {"disablePreferences", [](ContainerClient& c) { return c.disablePreferences(); },
       "DisablePreferences", true, false, kContainer},
      {"doSelfUpdate",
       [](ContainerClient& c) {
         SelfUpdateData d = SampleSelfUpdate();
         return c.doSelfUpdate(d);
       },
       "DoSelfUpdate", false, false, serializeSelfUpdateData(SampleSelfUpdate())},
      {"restartTidewell", [](ContainerClient& c) { return c.restartTidewell(); }, "RestartTidewell",
       true, false, kContainer},
      {"isOfflineMode", [](ContainerClient& c) { return c.isOfflineMode(); }, "IsOfflineMode",
       false, false, kContainer},
      {"ShowContainerWindow", [](ContainerClient& c) { return c.ShowContainerWindow(); },
       "ShowContainerWindow", false, false, kContainer},
  };
}

TEST_F(ContainerClientTest, ConstructionSendsNothing) { EXPECT_TRUE(host.messages().empty()); }

TEST_F(ContainerClientTest, EveryTrueReplyCommandSendsItsMessageFlagsAndPayload) {
  for (const Command& c : TrueReplyCommands()) {
    host.clearMessages();
    host.answer(kTarget, c.message, "true");
    EXPECT_TRUE(c.run(client)) << c.label;
    const HostMessage m = onlyMessage(c.label);
    EXPECT_EQ(EnvelopeMismatches(
                  m, Envelope().named(c.message).async(c.isAsync).onMainThread(c.mainThread)),
              "")
        << c.label;
    EXPECT_EQ(m.xmlData, c.payload) << c.label;
  }
}

TEST_F(ContainerClientTest, TrueReplyCommandsAcceptOnlyTheExactReplyTrue) {
  struct Reply {
    std::string text;
    bool isNull;
  };
  const std::vector<Reply> replies = {{"True", false},  {"TRUE", false},   {" true", false},
                                      {"true ", false}, {"true\n", false}, {"1", false},
                                      {"false", false}, {"", false},       {"", true}};
  for (const Command& c : TrueReplyCommands()) {
    for (const Reply& r : replies) {
      if (r.isNull) {
        host.answerNull(kTarget, c.message);
      } else {
        host.answer(kTarget, c.message, r.text);
      }
      EXPECT_FALSE(c.run(client)) << c.label << " reply '" << r.text << "' null " << r.isNull;
    }
  }
}

TEST_F(ContainerClientTest, CommandsWithOtherResultsSendTheirMessageFlagsAndPayload) {
  struct Case {
    std::string label;
    std::function<void(ContainerClient&)> run;
    std::string message;
    bool isAsync;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {"openQDMJumpUrl",
       [](ContainerClient& c) {
         QDMJumpUrlData d = SampleJumpUrl();
         c.openQDMJumpUrl(d);
       },
       "OpenQDMJumpURL", false, serializeJumpUrlData(SampleJumpUrl())},
      {"doHostFileSanityCheckAndShowErrorIfAny",
       [](ContainerClient& c) { c.doHostFileSanityCheckAndShowErrorIfAny("/etc/hosts"); },
       "DoHostFileSanityCheckAndShowErrorIfAny", true, "/etc/hosts"},
      {"removeHostFileIssueUIBar", [](ContainerClient& c) { c.removeHostFileIssueUIBar(); },
       "RemoveHostFileIssueUIBar", true, ""},
      {"launchQDMJumpUrl",
       [](ContainerClient& c) { c.launchQDMJumpUrl("https://id.example/jump?a=1&b=2"); },
       "LaunchQDMJumpURL", false, "https://id.example/jump?a=1&b=2"},
      {"getProfileDataXml",
       [](ContainerClient& c) {
         std::string out;
         c.getProfileDataXml(out);
       },
       "GetUserProfileXml", false, ""},
      {"getProxyCredentials",
       [](ContainerClient& c) {
         ProxyCredentials out;
         c.getProxyCredentials(out);
       },
       "GetProxyCredentials", false, kContainer},
      {"showPII", [](ContainerClient& c) { c.showPII(); }, "showPII", false, kContainer},
  };
  for (const Case& c : cases) {
    host.clearMessages();
    host.answer(kTarget, c.message, "whatever");
    c.run(client);
    const HostMessage m = onlyMessage(c.label);
    EXPECT_EQ(
        EnvelopeMismatches(m, Envelope().named(c.message).async(c.isAsync).onMainThread(false)), "")
        << c.label;
    EXPECT_EQ(m.xmlData, c.payload) << c.label;
  }
}

TEST_F(ContainerClientTest, OpenQDMJumpUrlReadsTheReplysLeadingNumber) {
  struct Case {
    std::string reply;
    int expected;
  };
  const std::vector<Case> cases = {{"42", 42},  {"7 windows", 7}, {"  -3", -3}, {"+5", 5},
                                   {"abc1", 0}, {"", 0},          {"true", 0}};
  for (const Case& c : cases) {
    host.answer(kTarget, "OpenQDMJumpURL", c.reply);
    QDMJumpUrlData data;
    EXPECT_EQ(client.openQDMJumpUrl(data), c.expected) << c.reply;
  }
  host.answerNull(kTarget, "OpenQDMJumpURL");
  QDMJumpUrlData data;
  EXPECT_EQ(client.openQDMJumpUrl(data), 0);
}

TEST_F(ContainerClientTest, LaunchQDMJumpUrlReturnsTheReplyAsItCame) {
  for (const std::string& reply : {std::string(" true\n"), std::string("<r>1</r>")}) {
    host.answer(kTarget, "LaunchQDMJumpURL", reply);
    EXPECT_EQ(client.launchQDMJumpUrl("u"), reply);
  }
  host.answerNull(kTarget, "LaunchQDMJumpURL");
  EXPECT_EQ(client.launchQDMJumpUrl("u"), "");
}

TEST_F(ContainerClientTest, GetProfileDataXmlAlwaysOverwritesOut) {
  std::string out = "stale";
  host.answer(kTarget, "GetUserProfileXml", "<profile><name>Ann</name></profile>");
  EXPECT_TRUE(client.getProfileDataXml(out));
  EXPECT_EQ(out, "<profile><name>Ann</name></profile>");
  host.answer(kTarget, "GetUserProfileXml", "");
  EXPECT_FALSE(client.getProfileDataXml(out));
  EXPECT_EQ(out, "");
  out = "stale";
  host.answerNull(kTarget, "GetUserProfileXml");
  EXPECT_FALSE(client.getProfileDataXml(out));
  EXPECT_EQ(out, "");
}

TEST_F(ContainerClientTest, GetProxyCredentialsReadsAnXmlReply) {
  struct Case {
    std::string reply;
    bool result;
    std::string userName;
    std::string password;
  };
  const std::vector<Case> cases = {
      {"<proxy-preferences><proxy-user>ann</proxy-user><proxy-password>pw&amp;1</proxy-password>"
       "</proxy-preferences>",
       true, "ann", "pw&1"},
      {"<proxy-preferences><other/></proxy-preferences>", true, "old-user", "old-pass"},
      {"not xml", false, "old-user", "old-pass"},
      {"", false, "old-user", "old-pass"},
  };
  for (const Case& c : cases) {
    host.answer(kTarget, "GetProxyCredentials", c.reply);
    ProxyCredentials out{"old-user", "old-pass"};
    EXPECT_EQ(client.getProxyCredentials(out), c.result) << c.reply;
    EXPECT_EQ(out.userName, c.userName) << c.reply;
    EXPECT_EQ(out.password, c.password) << c.reply;
  }
}

TEST_F(ContainerClientTest, ProxyPasswordsNeverReachTheLog) {
  testhost::GlobalLogCapture capture;
  host.answer(kTarget, "GetProxyCredentials",
              "<proxy-preferences><proxy-password>&hunter2;</proxy-password></proxy-preferences>");
  ProxyCredentials out;
  EXPECT_FALSE(client.getProxyCredentials(out));
  QDMJumpUrlData jump;
  jump.proxyPassword = "hunter2";
  client.openQDMJumpUrl(jump);
  for (const std::string& line : capture.messages()) {
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  }
  for (const testhost::LogLine& line : host.logLines()) {
    EXPECT_EQ(line.message.find("hunter2"), std::string::npos) << line.message;
  }
}

TEST_F(ContainerClientTest, ShowPIIIsFalseOnlyForTheExactShowingReply) {
  struct Case {
    std::string reply;
    bool expected;
  };
  const std::vector<Case> cases = {{"PII_ShowingNow", false},
                                   {"PII_ShowingNow ", true},
                                   {"PII_ShowingNowAndMore", true},
                                   {"pii_showingnow", true},
                                   {"", true},
                                   {"false", true}};
  for (const Case& c : cases) {
    host.answer(kTarget, "showPII", c.reply);
    EXPECT_EQ(client.showPII(), c.expected) << c.reply;
  }
  host.answerNull(kTarget, "showPII");
  EXPECT_TRUE(client.showPII());
}

TEST_F(ContainerClientTest, ReceiverCommandsLeaveTheClientIdentityInTheCallersRecord) {
  AlertData alert = SampleAlert();
  client.showAlert(alert);
  EXPECT_EQ(alert.receiver, PanelReceiver());
  AlertData bar = SampleAlert();
  client.ShowContinueOfflineBar(bar);
  EXPECT_EQ(bar.receiver, PanelReceiver());
  StatusBarData status = SampleStatusBar();
  client.showStatusBar(status);
  EXPECT_EQ(status.receiver, PanelReceiver());
  AlertWithListData list = SampleAlertWithList();
  client.showAlertWithList(list);
  EXPECT_EQ(list.receiver, PanelReceiver());
  TrayNotificationData tray = SampleTray();
  client.showTrayNotification(tray, false);
  EXPECT_EQ(tray.receiver, PanelReceiver());
}

TEST_F(ContainerClientTest, FillClientInfoWritesTheSourceIdentity) {
  ActionReceiverClientInfo receiver = OtherReceiver();
  client.fillClientInfo(receiver);
  EXPECT_EQ(receiver, PanelReceiver());
  EXPECT_TRUE(host.messages().empty());
}

// A client that keeps the records' own receivers unless told otherwise, and
// sees every command before the host does.
class RedirectingClient : public ContainerClient {
 public:
  RedirectingClient(const ContainerClientInfo& info, ExternalGatewayBase* gateway)
      : ContainerClient(info, gateway) {
    fillReceiverInfo = false;
  }
  std::string sendMessageFromClient(const std::string& message, const std::string& payload,
                                    bool isAsync, bool mainThread) override {
    seen.push_back(message + "|" + payload + "|" + (isAsync ? "1" : "0") +
                   (mainThread ? "1" : "0"));
    return reply;
  }
  std::vector<std::string> seen;
  std::string reply = "true";
};

TEST_F(ContainerClientTest, WithTheFlagOffRecordsKeepTheirOwnReceiver) {
  RedirectingClient redirecting(PanelInfo(), &gateway);
  AlertData alert = SampleAlert();
  StatusBarData status = SampleStatusBar();
  AlertWithListData list = SampleAlertWithList();
  TrayNotificationData tray = SampleTray();
  EXPECT_TRUE(redirecting.showAlert(alert));
  EXPECT_TRUE(redirecting.ShowContinueOfflineBar(alert));
  EXPECT_TRUE(redirecting.showStatusBar(status));
  EXPECT_TRUE(redirecting.showAlertWithList(list));
  EXPECT_TRUE(redirecting.showTrayNotification(tray, false));
  EXPECT_EQ(alert.receiver, OtherReceiver());
  EXPECT_EQ(status.receiver, OtherReceiver());
  EXPECT_EQ(list.receiver, OtherReceiver());
  EXPECT_EQ(tray.receiver, OtherReceiver());
  ASSERT_EQ(redirecting.seen.size(), 5u);
  EXPECT_EQ(redirecting.seen[0], "ShowAlert|" + SampleAlert().toXmlString() + "|00");
  EXPECT_EQ(redirecting.seen[4], "ShowTrayNotification|" + SampleTray().toXmlString() + "|10");

  // The bool argument forces the copy only for the tray notification.
  EXPECT_TRUE(redirecting.showTrayNotification(tray, true));
  EXPECT_EQ(tray.receiver, PanelReceiver());
  EXPECT_EQ(redirecting.seen.back(),
            "ShowTrayNotification|" + WithReceiver(SampleTray(), PanelReceiver()) + "|10");
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(ContainerClientTest, EveryCommandGoesThroughTheVirtualSend) {
  RedirectingClient redirecting(PanelInfo(), &gateway);
  for (const Command& c : TrueReplyCommands()) {
    redirecting.seen.clear();
    EXPECT_TRUE(c.run(redirecting)) << c.label;
    ASSERT_EQ(redirecting.seen.size(), 1u) << c.label;
    EXPECT_EQ(redirecting.seen[0].substr(0, c.message.size() + 1), c.message + "|") << c.label;
  }
  redirecting.reply = "12";
  QDMJumpUrlData jump;
  EXPECT_EQ(redirecting.openQDMJumpUrl(jump), 12);
  EXPECT_TRUE(host.messages().empty());
}

// A byte XML cannot hold, in a field of each record.
const char kUnwritable[] = "bad\xC0\xAF";

TEST_F(ContainerClientTest, RecordsThatCannotBeWrittenAreNotSent) {
  const std::vector<std::pair<std::string, std::function<bool(ContainerClient&)>>> cases = {
      {"showStatusBar",
       [](ContainerClient& c) {
         StatusBarData d = SampleStatusBar();
         d.message = kUnwritable;
         return c.showStatusBar(d);
       }},
      {"showAlert",
       [](ContainerClient& c) {
         AlertData d = SampleAlert();
         d.titleText = kUnwritable;
         return c.showAlert(d);
       }},
      {"ShowContinueOfflineBar",
       [](ContainerClient& c) {
         AlertData d = SampleAlert();
         d.titleText = kUnwritable;
         return c.ShowContinueOfflineBar(d);
       }},
      {"showAlertWithList",
       [](ContainerClient& c) {
         AlertWithListData d = SampleAlertWithList();
         d.heading = kUnwritable;
         return c.showAlertWithList(d);
       }},
      {"showTrayNotification",
       [](ContainerClient& c) {
         TrayNotificationData d = SampleTray();
         d.title = kUnwritable;
         return c.showTrayNotification(d, false);
       }},
      {"showHeaderBar",
       [](ContainerClient& c) {
         HeaderBarData d = SampleHeaderBar();
         d.progress = kUnwritable;
         return c.showHeaderBar(d);
       }},
      {"doSelfUpdate",
       [](ContainerClient& c) {
         SelfUpdateData d = SampleSelfUpdate();
         d.arguments["channel"] = kUnwritable;
         return c.doSelfUpdate(d);
       }},
      {"openQDMJumpUrl",
       [](ContainerClient& c) {
         QDMJumpUrlData d = SampleJumpUrl();
         d.proxyPassword = kUnwritable;
         return c.openQDMJumpUrl(d) != 0;
       }},
  };
  host.answer(kTarget, "", "true");
  host.answer(kTarget, "OpenQDMJumpURL", "12");
  for (const auto& [label, run] : cases) {
    EXPECT_FALSE(run(client)) << label;
    EXPECT_TRUE(host.messages().empty()) << label;
  }
}

TEST(ContainerClientWithoutHostTest, EmptyRepliesGiveTheFailureResults) {
  ExternalGatewayBase unregistered;
  ContainerClient withoutSend(PanelInfo(), &unregistered);
  ContainerClient withoutGateway(PanelInfo(), nullptr);
  for (ContainerClient* client : {&withoutSend, &withoutGateway}) {
    for (const Command& c : TrueReplyCommands()) EXPECT_FALSE(c.run(*client)) << c.label;
    QDMJumpUrlData jump;
    EXPECT_EQ(client->openQDMJumpUrl(jump), 0);
    EXPECT_EQ(client->launchQDMJumpUrl("u"), "");
    std::string profile = "stale";
    EXPECT_FALSE(client->getProfileDataXml(profile));
    EXPECT_EQ(profile, "");
    ProxyCredentials proxy{"u", "p"};
    EXPECT_FALSE(client->getProxyCredentials(proxy));
    EXPECT_EQ(proxy.userName, "u");
    EXPECT_EQ(proxy.password, "p");
    EXPECT_TRUE(client->showPII());
    client->doHostFileSanityCheckAndShowErrorIfAny("x");
    client->removeHostFileIssueUIBar();
  }
}

}  // namespace
