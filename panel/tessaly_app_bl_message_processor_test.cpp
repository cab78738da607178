#include "panel/tessaly_app_bl_message_processor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "panel/panel_config.h"
#include "panel/panel_test_support.h"

namespace {

using hosting::HostMessage;
using paneltest::PanelTest;

class TessalyAppBLMessageProcessorStateTest : public paneltest::FreshProcessorTest {};

TEST_F(TessalyAppBLMessageProcessorStateTest, FreshProcessorHasItsInitialState) {
  TessalyAppBLMessageProcessor* processor = TessalyAppBLMessageProcessor::GetInstance();
  EXPECT_EQ(static_cast<ProcessMessageManager*>(processor), GetMessageManager());
  EXPECT_TRUE(processor->isTessalyPanelEnabled);
  EXPECT_FALSE(processor->isOVEPEnabled);
  EXPECT_EQ(processor->isPrivateCloudAvailable, "false");
  EXPECT_EQ(processor->flags, 0u);
  EXPECT_EQ(processor->cmdCntrClient, nullptr);
  EXPECT_EQ(processor->prefManager, nullptr);
  EXPECT_EQ(processor->baseURL, TessalyConfig::kDefaultBaseURL);
  EXPECT_EQ(processor->storageHostName, TessalyConfig::kDefaultStorageHostName);
  EXPECT_EQ(processor->assetTypesXml, TessalyConfig::kDefaultAssetTypesXml);
  EXPECT_TRUE(processor->viewInstances.empty());
  EXPECT_EQ(processor->finalize("bye"), 1);
}

TEST_F(TessalyAppBLMessageProcessorStateTest, DefaultAssetTypesAreThreeBrushTypes) {
  const std::vector<testhost::XmlElement> types =
      testhost::ChildElements(TessalyConfig::kDefaultAssetTypesXml);
  const char* const mimeTypes[] = {"image/x-pelmora-pictorn-brush",
                                   "application/vnd.pelmora.brush.brush+zip",
                                   "application/vnd.pelmora.zq.brush+zip"};
  ASSERT_EQ(types.size(), 3u);
  for (size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(types[i].name, "type");
    EXPECT_EQ(types[i].text, "application/vnd.pelmora.element.brush+vkx");
    EXPECT_EQ(types[i].attributes,
              (std::vector<std::pair<std::string, std::string>>{{"mimetype", mimeTypes[i]},
                                                                {"isThumbnailRequired", "true"}}));
  }
  EXPECT_EQ(std::string(TessalyConfig::kDefaultAssetTypesXml).find(std::string(8, '\t') + "<type"),
            std::string("<assets>").size());
}

class ProcessorStartupTest : public PanelTest {
 protected:
  void prepareHost() override {
    host.answerWith("Q7Prefs_CoreExt", "", [this](const HostMessage& m) {
      startupRequests.push_back(m);
      return std::optional<std::string>();
    });
    host.answerWith("", "XELT.CmdCntr.registerMsg", [this](const HostMessage& m) {
      startupRequests.push_back(m);
      return std::optional<std::string>("1");
    });
  }
  std::vector<HostMessage> startupRequests;
};

TEST_F(ProcessorStartupTest, InitializeRegistersTheMessageTypesWithTheCommandCentre) {
  ASSERT_FALSE(startupRequests.empty());
  const HostMessage& registration = startupRequests[0];
  paneltest::ExpectSentByPanel(registration, "", "XELT.CmdCntr.registerMsg", true, "CmdCtr", "");

  EXPECT_EQ(testhost::RootName(registration.xmlData), "msgTypes");
  const std::vector<testhost::XmlElement> types = testhost::ChildElements(registration.xmlData);
  using Attributes = std::vector<std::pair<std::string, std::string>>;
  const Attributes offMain = {{"sendMessageViaMainThread", "false"}};
  const std::vector<testhost::XmlElement> expected = {
      {"msgType", "xelt.app.UserContextData", {}},
      {"msgType", "ziradevarud.service.Initialized", {}},
      {"msgType", "ziradevarud.service.QueryResponse", {}},
      {"msgType", "xelt.files.QuotaResponse", offMain},
      {"msgType", "xelt.files.QuotaPush", offMain},
      {"msgType", "any.twel.app.UpdateActiveCloudCompleted", offMain},
  };
  EXPECT_EQ(types, expected);
  const std::string indent = std::string(19, '\t') + " ";
  EXPECT_EQ(registration.xmlData.rfind(indent + "</msgTypes>"),
            registration.xmlData.size() - indent.size() - std::string("</msgTypes>").size());
}

TEST_F(ProcessorStartupTest, InitializeLoadsTheLocalConfigurationOnce) {
  ASSERT_EQ(startupRequests.size(), 2u);
  EXPECT_EQ(startupRequests[1].message, "GetLocalConfigXmlPath");
  PrefsManagerWrapper* first = processor().getPrefManager();
  EXPECT_EQ(processor().getPrefManager(), first);
  EXPECT_EQ(startupRequests.size(), 2u);  // no second path request after a failed load
  EXPECT_EQ(processor().storageHostName, TessalyConfig::kDefaultStorageHostName);
}

TEST_F(ProcessorStartupTest, QuestionsToUnregisteredTypeNamesFindNoHandler) {
  EXPECT_EQ(deliver("xelt.app.UserContextData", "<feature-response/>"), "");
  EXPECT_FALSE(lastAnswerOwned);
  ASSERT_FALSE(host.logLines().empty());
  EXPECT_EQ(host.logLines().back().message,
            "WARN: xelt.app.UserContextData message is not defined");
}

// The local configuration is read once per process, and each case runs in
// a process of its own.
struct StorageHostCase {
  const char* name;
  const char* property;  // the property element's content in the file
  const char* expected;
};
void PrintTo(const StorageHostCase& c, std::ostream* os) { *os << c.name; }

class ProcessorLocalConfigTest : public PanelTest,
                                 public ::testing::WithParamInterface<StorageHostCase> {
 protected:
  void prepareHost() override {
    folder = paneltest::ServeLocalConfig(
        host, std::string("<Q7Config><config><namespace name=\"xelt.panel.tessaly\">"
                          "<property name=\"moodshelfStageStorageHostName\">") +
                  GetParam().property + "</property></namespace></config></Q7Config>");
    ASSERT_FALSE(folder.empty());
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string folder;
};

TEST_P(ProcessorLocalConfigTest, StorageHostComesFromTheLocalConfiguration) {
  EXPECT_EQ(processor().storageHostName, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    PropertyTexts, ProcessorLocalConfigTest,
    ::testing::Values(
        StorageHostCase{"Plain", "stage.example.test", "stage.example.test"},
        StorageHostCase{"OnItsOwnLine", "\n      stage.example.test\n    ", "stage.example.test"},
        StorageHostCase{"CData", "<![CDATA[stage.example.test]]>", "stage.example.test"},
        StorageHostCase{"PaddedCData", "\n  <![CDATA[ stage.example.test ]]>\n",
                        "stage.example.test"},
        StorageHostCase{"AfterAComment", "<!-- site -->stage.example.test", "stage.example.test"},
        StorageHostCase{"Blank", "<![CDATA[ ]]>", TessalyConfig::kDefaultStorageHostName}),
    [](const ::testing::TestParamInfo<StorageHostCase>& info) { return info.param.name; });

TEST_F(PanelTest, RepeatedInitializeReplacesTheCommandCentreClientAndReturnsZero) {
  CmdCntrClient* first = processor().cmdCntrClient;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(initialize(paneltest::StartupArguments().c_str(), host.table()), 0);
  EXPECT_NE(processor().cmdCntrClient, nullptr);
  EXPECT_EQ(host.messageNamesTo(""), std::vector<std::string>{"XELT.CmdCntr.registerMsg"});
}

TEST_F(PanelTest, ReplacingTheInstanceForTestsGivesAFreshProcessorAndSendsNothing) {
  processor().viewInstances.insert(paneltest::kUiInstance);
  processor().flags = TessalyAppBLMessageProcessor::kAnyAssetDownloadedYet;
  ASSERT_FALSE(ProcessMessageManager::mFunctionMapper.empty());
  TessalyAppBLMessageProcessor::ReplaceInstanceForTesting();
  TessalyAppBLMessageProcessor* fresh = TessalyAppBLMessageProcessor::GetInstance();
  EXPECT_EQ(static_cast<ProcessMessageManager*>(fresh), GetMessageManager());
  EXPECT_TRUE(fresh->viewInstances.empty());
  EXPECT_EQ(fresh->flags, 0u);
  EXPECT_EQ(fresh->cmdCntrClient, nullptr);
  EXPECT_TRUE(ProcessMessageManager::mFunctionMapper.empty());
  EXPECT_TRUE(ProcessMessageManager::mFunctionMessageObjectMapper.empty());
  EXPECT_TRUE(host.messages().empty());
}

}  // namespace
