/*
 * Checks the gateway against a fake host that records messages and counts the reply buffers handed
 * out, freed and wrongly freed. Each test makes its own gateway, registers the host's table where
 * it needs one, and sends messages built by appletMessage. The counters then show whether a reply
 * was freed once or rightly left alone.
 */
#include "plugin/external_gateway.h"

#include <gtest/gtest.h>

#include "testing/envelope.h"
#include "testing/fake_host.h"

namespace {

using testhost::FakeHost;
using testhost::ReplyMode;

// Leaves the source fields empty, so a test can see that the gateway adds none.
MessageObject appletMessage(const std::string& name) {
  MessageObject message;
  message.targetType = "Applet";
  message.targetID = "FilesPanel_BL";
  message.targetVersion = "1.0";
  message.message = name;
  message.xmlData = "<xmldata/>";
  return message;
}

TEST(ExternalGatewayTest, WithoutHostEverySendIsEmpty) {
  ExternalGatewayBase gateway;
  EXPECT_EQ(gateway.sendMessage(appletMessage("GetFileSyncPref")), "");
  EXPECT_FALSE(gateway.registerHost(nullptr));
}

TEST(ExternalGatewayTest, CopiesTheReplyThenFreesItOnce) {
  FakeHost host;
  host.answer("FilesPanel_BL", "GetFileSyncPref", "<filePrefs><fileSync>on</fileSync></filePrefs>");
  ExternalGatewayBase gateway;
  ASSERT_TRUE(gateway.registerHost(host.table()));
  EXPECT_EQ(gateway.sendMessage(appletMessage("GetFileSyncPref")),
            "<filePrefs><fileSync>on</fileSync></filePrefs>");
  EXPECT_EQ(host.repliesHanded(), 1);
  EXPECT_EQ(host.repliesFreed(), 1);
  EXPECT_EQ(host.badFrees(), 0);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].version, 2);
  // Sent exactly as given, without a source.
  EXPECT_EQ(testhost::EnvelopeMismatches(
                host.messages()[0], testhost::Envelope().to("Applet", "FilesPanel_BL").from("")),
            "");
}

TEST(ExternalGatewayTest, ConstantOrNullRepliesAreNeverFreed) {
  FakeHost host;
  // kConstant hands over the text without a free function, so sendMessage has nothing to call
  // after copying.
  host.answer("FilesPanel_BL", "Constant", "kept", ReplyMode::kConstant);
  ExternalGatewayBase gateway;
  gateway.registerHost(host.table());
  EXPECT_EQ(gateway.sendMessageToHost(appletMessage("Constant")), "kept");
  EXPECT_EQ(gateway.sendMessage(appletMessage("Unanswered")), "");
  EXPECT_EQ(host.repliesFreed(), 0);
  EXPECT_EQ(host.badFrees(), 0);
}

TEST(ExternalGatewayTest, NullRegistrationKeepsTheEarlierHost) {
  FakeHost host;
  // The empty name makes this the answer for any message to the target, which is why "Any" gets it
  // below.
  host.answer("FilesPanel_BL", "", "yes");
  ExternalGatewayBase gateway;
  gateway.registerHost(host.table());
  // registerHost returns before its first assignment, so the earlier send function stays in use.
  EXPECT_FALSE(gateway.registerHost(nullptr));
  EXPECT_EQ(gateway.sendMessage(appletMessage("Any")), "yes");
}

TEST(ExternalGatewayTest, CoreAndProcessTargetsChangeTheCallersMessage) {
  FakeHost host;
  ExternalGatewayBase gateway;
  gateway.registerHost(host.table());
  // A named object is needed: the call takes a non-const reference, and its targetType stays
  // changed from "Applet" to "Core" afterwards.
  MessageObject toCore = appletMessage("LoadApplet");
  gateway.sendMessageToCore(toCore);
  EXPECT_EQ(toCore.targetType, "Core");
  MessageObject toProcess = appletMessage("Run");
  gateway.sendMessageToProcContainer(toProcess);
  EXPECT_EQ(toProcess.targetType, "ProcessExe");
  ASSERT_EQ(host.messages().size(), 2u);
  EXPECT_EQ(testhost::EnvelopeMismatches(host.messages()[0], testhost::Envelope().to("Core")), "");
  EXPECT_EQ(testhost::EnvelopeMismatches(host.messages()[1], testhost::Envelope().to("ProcessExe")),
            "");
}

}  // namespace
