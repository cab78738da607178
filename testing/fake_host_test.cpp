#include "testing/fake_host.h"

#include <gtest/gtest.h>

namespace testhost {
namespace {

HostMessage messageTo(const std::string& target, const std::string& name) {
  HostMessage m = UiToPanelMessage(name, "<x/>");
  m.targetID = target;
  return m;
}

class FakeHostTest : public ::testing::Test {
 protected:
  const char* send(const HostMessage& m, FreeOutputFn* slot) {
    MessageStruct record = m.toStruct();
    return host.table()->sendMessage(&record, slot);
  }
  FakeHost host;
};

TEST_F(FakeHostTest, OwnedReplyIsFreedOnceAndASecondFreeIsCounted) {
  host.answer("Q7Prefs_CoreExt", "GetValue", "true");
  FreeOutputFn slot = nullptr;
  const char* reply = send(messageTo("Q7Prefs_CoreExt", "GetValue"), &slot);
  ASSERT_NE(reply, nullptr);
  EXPECT_STREQ(reply, "true");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(host.outstandingReplies(), 1);
  EXPECT_TRUE(slot(reply));
  EXPECT_EQ(host.repliesFreed(), 1);
  EXPECT_FALSE(slot(reply));
  EXPECT_EQ(host.badFrees(), 1);
  EXPECT_EQ(host.outstandingReplies(), 0);
}

TEST_F(FakeHostTest, ConstantReplyLeavesTheSlotNull) {
  host.answer("Core", "LoadApplet", "1", ReplyMode::kConstant);
  FreeOutputFn slot = nullptr;
  EXPECT_STREQ(send(messageTo("Core", "LoadApplet"), &slot), "1");
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(host.repliesHanded(), 0);
}

TEST_F(FakeHostTest, ExactRuleWinsOverTargetWideRuleAndUnknownGetsNull) {
  host.answer("UI", "", "any");
  host.answer("UI", "INIT", "init");
  FreeOutputFn slot = nullptr;
  const char* exact = send(messageTo("UI", "INIT"), &slot);
  EXPECT_STREQ(exact, "init");
  slot(exact);
  slot = nullptr;
  const char* wide = send(messageTo("UI", "Other"), &slot);
  EXPECT_STREQ(wide, "any");
  slot(wide);
  slot = nullptr;
  EXPECT_EQ(send(messageTo("Nobody", "INIT"), &slot), nullptr);
  EXPECT_EQ(slot, nullptr);
  host.answerNull("UI", "INIT");
  EXPECT_EQ(send(messageTo("UI", "INIT"), &slot), nullptr);
}

TEST_F(FakeHostTest, RecordsEveryFieldIncludingANullRequestID) {
  HostMessage m = messageTo("T", "M");
  m.isAsync = true;
  m.mainThread = true;
  m.isMsgExternal = true;
  m.hasRequestID = false;
  FreeOutputFn slot = nullptr;
  send(m, &slot);
  m.hasRequestID = true;
  m.requestID = "r1";
  send(m, &slot);
  ASSERT_EQ(host.messages().size(), 2u);
  const HostMessage& first = host.messages()[0];
  EXPECT_EQ(first.targetType, "Applet");
  EXPECT_EQ(first.sourceID, "TessalyPanel_UI");
  EXPECT_EQ(first.xmlData, "<x/>");
  EXPECT_TRUE(first.isAsync);
  EXPECT_TRUE(first.enableLog);
  EXPECT_TRUE(first.mainThread);
  EXPECT_TRUE(first.isMsgExternal);
  EXPECT_FALSE(first.hasRequestID);
  EXPECT_TRUE(host.messages()[1].hasRequestID);
  EXPECT_EQ(host.messages()[1].requestID, "r1");
  EXPECT_EQ(host.messageNamesTo("T"), (std::vector<std::string>{"M", "M"}));
}

TEST_F(FakeHostTest, LogFunctionFormatsTheLine) {
  host.table()->logMessage(30, "TessalyAppBL", "TESSALY_PANEL", "", "", "Inside %s %d", "Init", 7);
  ASSERT_EQ(host.logLines().size(), 1u);
  const LogLine& line = host.logLines()[0];
  EXPECT_EQ(line.level, 30);
  EXPECT_EQ(line.module, "TessalyAppBL");
  EXPECT_EQ(line.component, "TESSALY_PANEL");
  EXPECT_EQ(line.text, "");
  EXPECT_EQ(line.message, "Inside Init 7");
}

}  // namespace
}  // namespace testhost
