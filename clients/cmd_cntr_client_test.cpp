#include "clients/cmd_cntr_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "testing/envelope.h"
#include "testing/fake_host.h"
#include "testing/xml_children.h"

namespace {

using hosting::HostMessage;
using testhost::Envelope;
using testhost::EnvelopeMismatches;
using testhost::FakeHost;

class CmdCntrClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gateway.registerHost(host.table())); }

  // The one message the host saw, with the fields every request shares and
  // those `expected` states.
  const HostMessage& onlyMessage(const Envelope& expected = Envelope(),
                                 const std::string& label = "") {
    EXPECT_EQ(host.messages().size(), 1u) << label;
    static const HostMessage kNone;
    if (host.messages().size() != 1u) return kNone;
    const HostMessage& m = host.messages()[0];
    EXPECT_EQ(EnvelopeMismatches(m, Envelope()
                                        .to("CmdCtr")
                                        .from("TessalyPanel_BL", "3.1", "inst-9")
                                        .logged(true)
                                        .onMainThread(false)
                                        .external(false)),
              "")
        << label;
    EXPECT_EQ(EnvelopeMismatches(m, expected), "") << label;
    EXPECT_EQ(m.requestID, "") << label;
    return m;
  }
  void expectNothingSent() { EXPECT_TRUE(host.messages().empty()); }

  FakeHost host;
  ExternalGatewayBase gateway;
  CmdCntrClientInfo info{"TessalyPanel_BL", "3.1", "inst-9"};
  CmdCntrClient client{&gateway, info};
};

TEST_F(CmdCntrClientTest, ConstructionSendsNothing) { expectNothingSent(); }

TEST_F(CmdCntrClientTest, ForwardsAsynchronouslyToTheGivenTargetIgnoringTheReply) {
  host.answer("FilesPanel_BL", "Ping", "Failure");
  EXPECT_TRUE(client.sendMessageToCmdCntr("Ping", "<p>1</p>", "FilesPanel_BL", "2.0", "inst-3"));
  const HostMessage& m = onlyMessage(
      Envelope().to("CmdCtr", "FilesPanel_BL", "2.0", "inst-3").named("Ping").async(true));
  EXPECT_EQ(m.xmlData, "<p>1</p>");
  EXPECT_EQ(host.repliesHanded(), host.repliesFreed());
}

TEST_F(CmdCntrClientTest, NamedFormsUseTheirFixedTargets) {
  struct Case {
    std::string target;
    bool (CmdCntrClient::*send)(const std::string&, const std::string&);
  };
  const std::vector<Case> cases = {
      {"TWEL", &CmdCntrClient::sendMessageToTidewell},
      {"LIBS", &CmdCntrClient::sendMessageToOVLibrary},
      {"OVXP", &CmdCntrClient::sendMessageToOVXProcess},
      {"Broadcast", &CmdCntrClient::sendBroadcastMessage},
  };
  for (const Case& c : cases) {
    host.clearMessages();
    EXPECT_TRUE((client.*c.send)("getLibraries", "<q/>")) << c.target;
    const HostMessage& m = onlyMessage(
        Envelope().to("CmdCtr", c.target, "", "").named("getLibraries").async(true), c.target);
    EXPECT_EQ(m.xmlData, "<q/>") << c.target;
  }
}

TEST_F(CmdCntrClientTest, ForwardingWithoutNameSendsNothing) {
  EXPECT_FALSE(client.sendMessageToCmdCntr("", "<p/>", "LIBS", "", ""));
  EXPECT_FALSE(client.sendBroadcastMessage("", "<p/>"));
  EXPECT_FALSE(client.sendMessageToOVLibrary("", ""));
  expectNothingSent();
}

TEST_F(CmdCntrClientTest, ForwardingSucceedsWhenTheHostGivesNoReply) {
  host.answerNull("LIBS", "");
  EXPECT_TRUE(client.sendMessageToOVLibrary("Msg", ""));
  EXPECT_EQ(onlyMessage().xmlData, "");
}

TEST_F(CmdCntrClientTest, ApplicationQueriesAreSynchronousWithThePlainSpecifier) {
  host.answer("", "getAppPath", "/Applications/Ziradevarud.app");
  host.answer("", "isAppInstalled", "1");
  host.answer("", "isAppRunning", "1");
  host.answer("", "getProcessId", "42");
  struct Case {
    std::string message;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"getAppPath",
       [&] { EXPECT_EQ(client.getAppPath("ziradevarud"), "/Applications/Ziradevarud.app"); }},
      {"isAppInstalled", [&] { EXPECT_TRUE(client.isAppInstalled("ziradevarud")); }},
      {"isAppRunning", [&] { EXPECT_TRUE(client.isAppRunning("ziradevarud")); }},
      {"getProcessId", [&] { EXPECT_EQ(client.getProcessId("ziradevarud"), 42); }},
  };
  for (const Case& c : cases) {
    host.clearMessages();
    c.call();
    const HostMessage& m =
        onlyMessage(Envelope().to("CmdCtr", "", "", "").named(c.message).async(false), c.message);
    EXPECT_EQ(m.xmlData, "ziradevarud") << c.message;
  }
  EXPECT_EQ(host.repliesHanded(), host.repliesFreed());
  EXPECT_EQ(host.badFrees(), 0);
}

TEST_F(CmdCntrClientTest, YesNoQueriesAcceptOnlyTheExactReplyOne) {
  struct Case {
    std::optional<std::string> reply;  // nullopt: a null reply
    bool expected;
  };
  const std::vector<Case> cases = {
      {"1", true},   {"0", false}, {"true", false}, {"1 ", false},  {" 1", false},
      {"11", false}, {"", false},  {"yes", false},  {"1\n", false}, {std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::string label = c.reply.value_or("<null>");
    for (const char* message : {"isAppInstalled", "isAppRunning"}) {
      host.answerWith("", message,
                      [&c](const HostMessage&) -> std::optional<std::string> { return c.reply; });
    }
    EXPECT_EQ(client.isAppInstalled("app"), c.expected) << label;
    EXPECT_EQ(client.isAppRunning("app"), c.expected) << label;
  }
}

TEST_F(CmdCntrClientTest, ProcessIdReadsTheLeadingDecimalNumber) {
  struct Case {
    std::optional<std::string> reply;
    int expected;
  };
  const std::vector<Case> cases = {
      {"42", 42},  {"", 0},    {std::nullopt, 0},           {"abc", 0},
      {"17x", 17}, {"-5", -5}, {"99999999999", 2147483647},
  };
  for (const Case& c : cases) {
    host.answerWith("", "getProcessId",
                    [&c](const HostMessage&) -> std::optional<std::string> { return c.reply; });
    EXPECT_EQ(client.getProcessId("app"), c.expected) << c.reply.value_or("<null>");
  }
}

TEST_F(CmdCntrClientTest, GetAppPathReturnsTheWholeReply) {
  const std::vector<std::string> replies = {"", " /path with blanks ", "<xml/>", "1"};
  for (const std::string& reply : replies) {
    host.answer("", "getAppPath", reply);
    EXPECT_EQ(client.getAppPath("app"), reply) << reply;
  }
  host.answerNull("", "getAppPath");
  EXPECT_EQ(client.getAppPath("app"), "");
}

TEST_F(CmdCntrClientTest, EmptySpecifierIsRefusedWithoutSending) {
  host.answer("", "", "1");
  EXPECT_EQ(client.getAppPath(""), "");
  EXPECT_FALSE(client.isAppInstalled(""));
  EXPECT_FALSE(client.isAppRunning(""));
  EXPECT_EQ(client.getProcessId(""), 0);
  EXPECT_FALSE(client.launchApp("", false, "", false));
  EXPECT_FALSE(client.launchApp("", true, "-x", true));
  expectNothingSent();
}

TEST_F(CmdCntrClientTest, LaunchRequestThatXmlCannotHoldIsNotSent) {
  host.answer("", "launchApp", "1");
  EXPECT_FALSE(client.launchApp("zirad\xE9varud", false, "", true));
  EXPECT_FALSE(client.launchApp("ziradevarud", false, "--x \x01", true));
  EXPECT_FALSE(client.launchApp("ziradevarud", true, "\xC0\xAF", false));
  expectNothingSent();
}

TEST_F(CmdCntrClientTest, LaunchAppSendsSpecifierFocusAndCommandLine) {
  struct Case {
    bool focus;
    std::string cmdLine;
    bool async;
    std::string focusText;
  };
  const std::vector<Case> cases = {
      {false, "", true, "0"},
      {true, "--open <file> & more", false, "1"},
  };
  host.answer("", "launchApp", "1");
  for (const Case& c : cases) {
    host.clearMessages();
    EXPECT_TRUE(client.launchApp("ziradevarud", c.focus, c.cmdLine, c.async)) << c.cmdLine;
    const HostMessage& m =
        onlyMessage(Envelope().to("CmdCtr", "").named("launchApp").async(c.async), c.cmdLine);
    EXPECT_EQ(testhost::RootName(m.xmlData), "xmlData");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"specifier", "ziradevarud"}, {"focus", c.focusText}, {"cmdLine", c.cmdLine}};
    EXPECT_EQ(testhost::ChildTexts(m.xmlData), expected) << m.xmlData;
  }
}

TEST_F(CmdCntrClientTest, LaunchAppResultDependsOnTheMode) {
  struct Case {
    std::optional<std::string> reply;
    bool async;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"1", false, true}, {"0", false, false},          {"true", false, false},
      {"", false, false}, {std::nullopt, false, false}, {"0", true, true},
      {"", true, true},   {std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    host.answerWith("", "launchApp",
                    [&c](const HostMessage&) -> std::optional<std::string> { return c.reply; });
    EXPECT_EQ(client.launchApp("app", false, "", c.async), c.expected)
        << c.reply.value_or("<null>") << (c.async ? " async" : " sync");
  }
}

TEST(CmdCntrClientWithoutHostTest, NoSendFunctionReadsAsAnEmptyReply) {
  ExternalGatewayBase unregistered;
  CmdCntrClient client(&unregistered, CmdCntrClientInfo{"A", "1", "i"});
  EXPECT_TRUE(client.sendBroadcastMessage("Msg", ""));
  EXPECT_EQ(client.getAppPath("app"), "");
  EXPECT_FALSE(client.isAppRunning("app"));
  EXPECT_EQ(client.getProcessId("app"), 0);
  EXPECT_FALSE(client.launchApp("app", true, "", false));
  EXPECT_TRUE(client.launchApp("app", true, "", true));
}

TEST(CmdCntrClientWithoutHostTest, NullGatewayFailsEveryRequest) {
  FakeHost host;
  CmdCntrClient client(nullptr, CmdCntrClientInfo{"A", "1", "i"});
  EXPECT_FALSE(client.sendMessageToCmdCntr("Msg", "", "LIBS", "", ""));
  EXPECT_FALSE(client.sendBroadcastMessage("Msg", ""));
  EXPECT_EQ(client.getAppPath("app"), "");
  EXPECT_FALSE(client.isAppInstalled("app"));
  EXPECT_EQ(client.getProcessId("app"), 0);
  EXPECT_FALSE(client.launchApp("app", false, "", true));
  EXPECT_TRUE(host.messages().empty());
}

}  // namespace
