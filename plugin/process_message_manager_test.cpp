#include "plugin/process_message_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "testing/envelope.h"
#include "testing/fake_host.h"

namespace {

using testhost::Envelope;
using testhost::EnvelopeMismatches;
using testhost::FakeHost;

const char kArguments[] =
    "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
    "<appletVersion>3.1</appletVersion><appletInstanceID>inst-9</appletInstanceID>"
    "<appletDIR>/opt/panel/Panel</appletDIR><isHighDPI>1</isHighDPI></CommandLineArguments>";

// A manager with handlers of its own and a view of its identity.
class TestManager : public ProcessMessageManager {
 public:
  ProcessMessageOutput textHandler(const std::string& xmlData) {
    calls.push_back("text:" + xmlData);
    return ProcessMessageOutput(std::string("text answer"));
  }
  ProcessMessageOutput messageHandler(const MessageObject& message) {
    calls.push_back("message:" + message.message + ":" + message.sourceID);
    return ProcessMessageOutput("Success");
  }
  bool highDPI() const { return isHighDPI; }
  const std::string& dir() const { return appletDIR; }
  void setDir(const std::string& value) { appletDIR = value; }

  std::vector<std::string> calls;
};

class ProcessMessageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { manager.initialize(kArguments, host.table()); }
  void TearDown() override {
    ProcessMessageManager::ResetSharedStateForTesting();
    BriselUtils::SetLogger(nullptr, nullptr);
    kLogMessageFnPtr = nullptr;
  }
  void registerText(const std::string& name, ProcessMessageManager* object = nullptr) {
    ProcessMessageManager::mFunctionMapper[name] = {
        static_cast<ProcessMessageManager::TextHandlerMapper::Function>(&TestManager::textHandler),
        object};
  }
  void registerMessage(const std::string& name, ProcessMessageManager* object = nullptr) {
    ProcessMessageManager::mFunctionMessageObjectMapper[name] = {
        static_cast<ProcessMessageManager::MessageHandlerMapper::Function>(
            &TestManager::messageHandler),
        object};
  }
  MessageObject incoming(const std::string& name) {
    MessageObject message;
    message.message = name;
    message.sourceID = "TessalyPanel_UI";
    message.xmlData = "<x/>";
    return message;
  }
  bool dispatch(TestManager& target, const std::string& name, ProcessMessageOutput& out) {
    MessageObject message = incoming(name);
    return target.processMessage(name, message.xmlData, out, message);
  }

  FakeHost host;
  TestManager manager;
};

TEST_F(ProcessMessageManagerTest, MessageMapHandlerGetsTheWholeMessage) {
  registerMessage("X");
  ProcessMessageOutput out;
  EXPECT_TRUE(dispatch(manager, "X", out));
  EXPECT_EQ(manager.calls, std::vector<std::string>{"message:X:TessalyPanel_UI"});
  EXPECT_EQ(out.GetOutputStr(), "Success");
}

TEST_F(ProcessMessageManagerTest, TextMapWinsWhenANameIsInBothMaps) {
  registerText("X");
  registerMessage("X");
  ProcessMessageOutput out;
  EXPECT_TRUE(dispatch(manager, "X", out));
  EXPECT_EQ(manager.calls, std::vector<std::string>{"text:<x/>"});
  EXPECT_EQ(out.GetOutputStr(), "text answer");
}

TEST_F(ProcessMessageManagerTest, BoundObjectRunsTextHandlersButNeverMessageHandlers) {
  TestManager bound;
  registerText("Bound", &bound);
  registerMessage("BoundMessage", &bound);
  ProcessMessageOutput out;
  EXPECT_TRUE(dispatch(manager, "Bound", out));
  EXPECT_EQ(bound.calls, std::vector<std::string>{"text:<x/>"});
  EXPECT_TRUE(manager.calls.empty());
  EXPECT_FALSE(dispatch(manager, "BoundMessage", out));
  EXPECT_EQ(bound.calls.size(), 1u);
}

TEST_F(ProcessMessageManagerTest, UnknownNameIsLoggedAndLeavesTheOutput) {
  kLogMessageFnPtr = FakeHost::logFunction();
  registerText("Known");
  ProcessMessageOutput out("untouched");
  EXPECT_FALSE(dispatch(manager, "known", out));  // names match case and all
  EXPECT_EQ(out.GetOutputStr(), "untouched");
  ASSERT_EQ(host.logLines().size(), 1u);
  const testhost::LogLine& line = host.logLines()[0];
  EXPECT_EQ(line.level, 20);
  EXPECT_EQ(line.module, "TessalyAppBL");
  EXPECT_EQ(line.component, "ProcessMessageManager");
  EXPECT_EQ(line.text, "");
  EXPECT_EQ(line.message, "WARN: known message is not defined");
}

TEST_F(ProcessMessageManagerTest, SendFamilyUsesTheAppletsOwnIdentity) {
  struct Case {
    std::string (ProcessMessageManager::*twoArgs)(const std::string&, const std::string&);
    const char* targetType;
    bool isAsync;
  } cases[] = {
      {&ProcessMessageManager::sendSyncMessageToCore, "Core", false},
      {&ProcessMessageManager::sendAsyncMessageToCore, "Core", true},
      {&ProcessMessageManager::sendSyncMessageToContainer, "Container", false},
      {&ProcessMessageManager::sendAsyncMessageToContainer, "Container", true},
  };
  for (const Case& c : cases) (manager.*c.twoArgs)("Name", "<p/>");
  manager.sendSyncMessageToApplet("FilesPanel_BL", "1.0", "GetFileSyncPref", "<q/>");
  manager.sendAsyncMessageToApplet("Analytics_CoreExt", "1.0", "Event", "<e/>");

  const auto& sent = host.messages();
  ASSERT_EQ(sent.size(), 6u);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(
        EnvelopeMismatches(
            sent[i],
            Envelope().from("TessalyPanel_BL", "3.1", "inst-9").logged(true).onMainThread(false)),
        "")
        << i;
    EXPECT_EQ(sent[i].requestID, "") << i;
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(
        EnvelopeMismatches(
            sent[i], Envelope().to(cases[i].targetType, "").named("Name").async(cases[i].isAsync)),
        "")
        << i;
    EXPECT_EQ(sent[i].xmlData, "<p/>") << i;
  }
  EXPECT_EQ(
      EnvelopeMismatches(
          sent[4],
          Envelope().to("Applet", "FilesPanel_BL", "1.0").named("GetFileSyncPref").async(false)),
      "");
  EXPECT_EQ(
      EnvelopeMismatches(
          sent[5], Envelope().to("Applet", "Analytics_CoreExt", "1.0").named("Event").async(true)),
      "");
}

TEST_F(ProcessMessageManagerTest, SendMessageFillsOnlyTheEmptySourceFields) {
  MessageObject message;
  message.sourceID = "Other_BL";
  message.message = "M";
  manager.sendMessage(message);
  EXPECT_EQ(message.sourceID, "Other_BL");
  EXPECT_EQ(message.sourceVersion, "3.1");
  EXPECT_EQ(message.sourceInstanceID, "inst-9");
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(EnvelopeMismatches(host.messages()[0], Envelope().from("Other_BL", "3.1", "inst-9")),
            "");
}

TEST_F(ProcessMessageManagerTest, ParentRelationIsAskedOnceAndCached) {
  host.answer("", "GetAppletRelation",
              "<relation><relative_name>Q7Container_BL</relative_name>"
              "<relative_version>1.0</relative_version></relation>");
  host.answer("Q7Container_BL", "", "parent says hi");
  EXPECT_EQ(manager.sendMessageToParent("Hello", "<h/>", true), "parent says hi");
  EXPECT_EQ(manager.sendMessageToParent("Again", "", false), "parent says hi");
  const auto& sent = host.messages();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(EnvelopeMismatches(sent[0], Envelope().to("Core").named("GetAppletRelation")), "");
  EXPECT_EQ(sent[0].xmlData, "");
  EXPECT_EQ(
      EnvelopeMismatches(
          sent[1], Envelope().to("Applet", "Q7Container_BL", "1.0").named("Hello").async(true)),
      "");
  EXPECT_EQ(EnvelopeMismatches(sent[2], Envelope().named("Again").async(false)), "");
}

TEST_F(ProcessMessageManagerTest, RelationWithoutNameIsAskedAgainNextTime) {
  for (const char* reply : {"<relation><other>x</other></relation>", "not xml"}) {
    host.clearMessages();
    host.answer("", "GetAppletRelation", reply);
    manager.sendMessageToParent("Hello", "", false);
    manager.sendMessageToParent("Hello", "", false);
    const auto& sent = host.messages();
    ASSERT_EQ(sent.size(), 4u) << reply;
    EXPECT_EQ(sent[0].message, "GetAppletRelation") << reply;
    EXPECT_EQ(EnvelopeMismatches(sent[1], Envelope().to("Applet", "", "").named("Hello")), "")
        << reply;
    EXPECT_EQ(sent[2].message, "GetAppletRelation") << reply;
  }
}

// Each question replaces both cached fields: a version from an earlier reply
// that named no parent must not outlive a later reply that is no relation.
TEST_F(ProcessMessageManagerTest, RelationReplyReplacesTheWholeCache) {
  const char* const versionOnly = "<relation><relative_version>7.5</relative_version></relation>";
  const char* const replies[] = {"not xml", "", "<relation/>"};
  for (const char* reply : replies) {
    TestManager fresh;
    fresh.initialize("<CommandLineArguments/>", host.table());
    host.answer("", "GetAppletRelation", versionOnly);
    fresh.sendMessageToParent("First", "", false);
    host.clearMessages();
    host.answer("", "GetAppletRelation", reply);
    fresh.sendMessageToParent("Second", "", false);
    const auto& sent = host.messages();
    ASSERT_EQ(sent.size(), 2u) << reply;
    EXPECT_EQ(sent[0].message, "GetAppletRelation") << reply;
    EXPECT_EQ(EnvelopeMismatches(sent[1], Envelope().to("Applet", "", "").named("Second")), "")
        << reply;
  }
}

TEST_F(ProcessMessageManagerTest, HighDPIIsTrueOnlyForOne) {
  EXPECT_TRUE(manager.highDPI());
  struct Case {
    const char* value;
    bool expected;
  } cases[] = {{"1", true}, {"true", false}, {"0", false}, {"", false}};
  for (const Case& c : cases) {
    TestManager other;
    other.initialize((std::string("<CommandLineArguments><isHighDPI>") + c.value +
                      "</isHighDPI></CommandLineArguments>")
                         .c_str(),
                     host.table());
    EXPECT_EQ(other.highDPI(), c.expected) << c.value;
  }
}

TEST_F(ProcessMessageManagerTest, StartupArgumentsThatAreNotXmlLeaveTheIdentity) {
  TestManager other;
  other.setDir("/kept");
  EXPECT_EQ(other.initialize("not xml at all", host.table()), 1);
  EXPECT_EQ(other.dir(), "/kept");
  EXPECT_FALSE(other.highDPI());
}

TEST_F(ProcessMessageManagerTest, ResourceDirPrefersTheBundleResources) {
  char pattern[] = "/tmp/resdirXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  const std::string appletDir = root + "/Panel";
  std::filesystem::create_directories(appletDir);

  TestManager other;
  other.setDir(appletDir);
  EXPECT_EQ(other.getResourceDir(), appletDir + "/resource");
  std::filesystem::create_directories(appletDir + "/PanelUI.bundle/Contents/Resources");
  EXPECT_EQ(other.getResourceDir(), appletDir + "/PanelUI.bundle/Contents/Resources");
  other.setDir("");
  EXPECT_EQ(other.getResourceDir(), "");
  std::filesystem::remove_all(root);
}

TEST_F(ProcessMessageManagerTest, RegistryIsEmptyWithoutCreatableInstances) {
  EXPECT_EQ(ProcessMessageManager::getInstance("inst", false), nullptr);
  EXPECT_EQ(ProcessMessageManager::getInstance("inst", true), nullptr);
  EXPECT_FALSE(ProcessMessageManager::removeInstance("inst"));
  EXPECT_FALSE(ProcessMessageManager::removeInstance(static_cast<ProcessMessageManager*>(nullptr)));
  EXPECT_EQ(manager.finalize("bye"), 0);
}

TEST_F(ProcessMessageManagerTest, FinalizeDeletesRegisteredInstances) {
  ProcessMessageManager::mInstances["a"] = new TestManager();
  ProcessMessageManager::mInstances["b"] = new TestManager();
  EXPECT_NE(ProcessMessageManager::getInstance("a", false), nullptr);
  EXPECT_TRUE(ProcessMessageManager::removeInstance("a"));
  EXPECT_EQ(manager.finalize(""), 0);
  EXPECT_TRUE(ProcessMessageManager::mInstances.empty());
}

TEST_F(ProcessMessageManagerTest, ResetForTestsEmptiesBothMapsAndTheRegistry) {
  registerText("Hello");
  registerMessage("Bye");
  ProcessMessageManager::mInstances["a"] = new TestManager();
  ProcessMessageManager::ResetSharedStateForTesting();
  EXPECT_TRUE(ProcessMessageManager::mFunctionMapper.empty());
  EXPECT_TRUE(ProcessMessageManager::mFunctionMessageObjectMapper.empty());
  EXPECT_TRUE(ProcessMessageManager::mInstances.empty());
  ProcessMessageOutput out;
  EXPECT_FALSE(dispatch(manager, "Hello", out));
  EXPECT_TRUE(manager.calls.empty());
}

}  // namespace
