#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "panel/localization_table_test_support.h"
#include "panel/panel_test_support.h"

namespace {

using Processor = TessalyAppBLMessageProcessor;
using hosting::HostMessage;
using Texts = std::vector<std::pair<std::string, std::string>>;
using Route = std::pair<std::string, std::string>;  // target and message name

class StartupHandlersTest : public paneltest::PanelTest {
 protected:
  void answerPreferences(const std::map<std::string, std::optional<std::string>>& values) {
    host.answerWith("Q7Prefs_CoreExt", "GetValue", [values](const HostMessage& m) {
      auto value = values.find(testhost::ValueAt(m.xmlData, "/q7prefs/key"));
      return value == values.end() ? std::optional<std::string>() : value->second;
    });
  }

  void answerContainer() {
    host.answer("FilesPanel_BL", "IsPrivateCloudAvailable", "true");
    host.answer("Q7Container_BL", "getQDMClientID", "client-1");
    host.answer("Q7Container_BL", "GetUserProfileXml",
                "<profileData><UserGuid>guid-1</UserGuid><AccessToken>tok-1</AccessToken>"
                "</profileData>");
  }

  // Everything the host saw, the localization requests left out.
  std::vector<HostMessage> withoutLocalization() const {
    std::vector<HostMessage> out;
    for (const HostMessage& m : host.messages()) {
      if (m.message != "LocalizeData") out.push_back(m);
    }
    return out;
  }

  int localizationRequests() const {
    int count = 0;
    for (const HostMessage& m : host.messagesTo("LocManager_CoreExt")) {
      count += m.message == "LocalizeData";
    }
    return count;
  }

  static std::vector<Route> routes(const std::vector<HostMessage>& messages) {
    std::vector<Route> out;
    for (const HostMessage& m : messages) out.emplace_back(m.targetID, m.message);
    return out;
  }

  std::vector<std::tuple<int, std::string, std::string>> panelLines() const {
    std::vector<std::tuple<int, std::string, std::string>> out;
    for (const testhost::LogLine& line : host.logLines()) {
      if (line.component == "TESSALY_PANEL")
        out.emplace_back(line.level, line.module, line.message);
    }
    return out;
  }

  std::string initPayload() const {
    for (const HostMessage& m : host.messagesTo("TessalyPanel_UI")) {
      if (m.message == "INIT") return m.xmlData;
    }
    return "<no INIT>";
  }
};

void ExpectLoadRequest(const HostMessage& m) {
  EXPECT_EQ(testhost::EnvelopeMismatches(
                m, paneltest::SentByPanel("TessalyPanel_UI", "LoadApplet", false, "Core")
                       .onMainThread(false)),
            "");
  EXPECT_EQ(testhost::ChildElements(m.xmlData, "/"),
            (std::vector<testhost::XmlElement>{
                {"applet", "", {{"appletID", "TessalyPanel_UI"}, {"appletVersion", "1.0"}}}}));
}

void ExpectPreferenceRead(const HostMessage& m, const std::string& key) {
  EXPECT_EQ(
      testhost::EnvelopeMismatches(m, paneltest::SentByPanel("Q7Prefs_CoreExt", "GetValue", false)),
      "")
      << key;
  EXPECT_EQ(testhost::RootName(m.xmlData), "q7prefs") << key;
  EXPECT_EQ(testhost::ChildTexts(m.xmlData), (Texts{{"appID", "com.pelmora.qir.tessaly"},
                                                    {"key", key},
                                                    {"default", "false"},
                                                    {"encrypted", "false"}}))
      << key;
}

TEST_F(StartupHandlersTest, InitLoadsTheAppletAndSendsTheStartUpPayload) {
  paneltest::AnswerLocalizationRequests(host, nullptr);
  answerContainer();
  answerPreferences({{"anyAssetDownloadedYet", "false"},
                     {"moodshelfOneUpShown", "true"},
                     {"moodshelfOneUpShownForOVEP", "true"}});

  EXPECT_EQ(deliver("Init", "<data/>", "ui-A"), "Success");
  EXPECT_FALSE(lastAnswerOwned);

  ASSERT_FALSE(host.messages().empty());
  ExpectLoadRequest(host.messages().front());
  EXPECT_EQ(localizationRequests(), 89);
  // The localization requests come straight after the load request.
  for (size_t i = 1; i <= 89 && i < host.messages().size(); ++i) {
    EXPECT_EQ(host.messages()[i].message, "LocalizeData") << i;
  }

  const std::vector<HostMessage> rest = withoutLocalization();
  EXPECT_EQ(routes(rest), (std::vector<Route>{{"TessalyPanel_UI", "LoadApplet"},
                                              {"Q7Prefs_CoreExt", "GetValue"},
                                              {"Q7Prefs_CoreExt", "GetValue"},
                                              {"Q7Prefs_CoreExt", "GetValue"},
                                              {"FilesPanel_BL", "IsPrivateCloudAvailable"},
                                              {"Q7Container_BL", "getQDMClientID"},
                                              {"Q7Container_BL", "GetUserProfileXml"},
                                              {"Q7Container_BL", "GetUserProfileXml"},
                                              {"TessalyPanel_UI", "INIT"}}));
  ASSERT_EQ(rest.size(), 9u);
  ExpectPreferenceRead(rest[1], "anyAssetDownloadedYet");
  ExpectPreferenceRead(rest[2], "moodshelfOneUpShown");
  ExpectPreferenceRead(rest[3], "moodshelfOneUpShownForOVEP");

  const HostMessage& init = rest[8];
  paneltest::ExpectSentByPanel(init, "TessalyPanel_UI", "INIT", false);
  EXPECT_EQ(processor().flags,
            Processor::kMoodshelfOneUpShown | Processor::kMoodshelfOneUpShownForOVEP);
  // The same state and answers build the same payload again.
  EXPECT_EQ(init.xmlData, processor().initializeUI());
  EXPECT_EQ(testhost::ValueAt(init.xmlData, "/xmldata/userGuid"), "guid-1");
  EXPECT_EQ(testhost::ChildElements(init.xmlData, "/xmldata/localizedStrings").size(), 88u);

  EXPECT_EQ(processor().viewInstances, std::set<std::string>{"ui-A"});
  EXPECT_EQ(panelLines(), (std::vector<std::tuple<int, std::string, std::string>>{
                              {30, "TessalyAppBL", "Init message received"},
                              {30, "TessalyAppBL", "UI Applet loaded"},
                              {10, "TessalyAppBL", "Inside initLocalization"},
                              {30, "TessalyAppBL", "Sending Init message to UI"}}));
}

TEST_F(StartupHandlersTest, InitWithoutXmlPreparesEverythingButSendsNoInit) {
  answerContainer();
  answerPreferences({{"anyAssetDownloadedYet", "true"}});
  for (const char* payload : {"", "<data>", "plain text"}) {
    host.clearMessages();
    host.clearLogLines();
    processor().flags = 0;

    EXPECT_EQ(deliver("Init", payload, "ui-A"), "<error/>") << payload;

    const std::vector<HostMessage> rest = withoutLocalization();
    EXPECT_EQ(routes(rest), (std::vector<Route>{{"TessalyPanel_UI", "LoadApplet"},
                                                {"Q7Prefs_CoreExt", "GetValue"},
                                                {"Q7Prefs_CoreExt", "GetValue"},
                                                {"Q7Prefs_CoreExt", "GetValue"}}))
        << payload;
    EXPECT_EQ(processor().flags, Processor::kAnyAssetDownloadedYet) << payload;
    EXPECT_EQ(processor().localizedStrings.size(), 65u) << payload;
    EXPECT_TRUE(processor().viewInstances.empty()) << payload;
    EXPECT_EQ(panelLines(), (std::vector<std::tuple<int, std::string, std::string>>{
                                {30, "TessalyAppBL", "Init message received"},
                                {30, "TessalyAppBL", "UI Applet loaded"},
                                {10, "TessalyAppBL", "Inside initLocalization"}}))
        << payload;
  }
}

TEST_F(StartupHandlersTest, OnlyTheExactTrueSetsAPersistedFlag) {
  struct Key {
    const char* name;
    uint32_t bit;
  };
  const std::vector<Key> keys = {
      {"anyAssetDownloadedYet", Processor::kAnyAssetDownloadedYet},
      {"moodshelfOneUpShown", Processor::kMoodshelfOneUpShown},
      {"moodshelfOneUpShownForOVEP", Processor::kMoodshelfOneUpShownForOVEP}};
  const std::vector<std::pair<std::optional<std::string>, bool>> replies = {
      {std::string("true"), true},  {std::string("1"), false},     {std::string("TRUE"), false},
      {std::string("True"), false}, {std::string(" true"), false}, {std::string(""), false},
      {std::nullopt, false},        {std::string("false"), false}};
  for (const Key& key : keys) {
    for (const auto& [reply, set] : replies) {
      answerPreferences({{key.name, reply}});
      // Every bit starts set: the others must be cleared, the feature bit kept.
      processor().flags = 0xF;
      deliver("Init", "<data/>");
      const uint32_t expected = Processor::kMoodshelfFeatureFlag | (set ? key.bit : 0);
      EXPECT_EQ(processor().flags, expected) << key.name << " = " << reply.value_or("<none>");
    }
  }
}

TEST_F(StartupHandlersTest, LocalizationIsAskedOnceForTheLifeOfTheProcessor) {
  paneltest::AnswerLocalizationRequests(host, nullptr);
  EXPECT_EQ(deliver("Init", "<data/>", "ui-A"), "Success");
  EXPECT_EQ(localizationRequests(), 89);
  const std::string firstPayload = initPayload();

  host.clearMessages();
  EXPECT_EQ(deliver("Init", "<data/>", "ui-A"), "Success");
  EXPECT_EQ(localizationRequests(), 0);
  EXPECT_EQ(host.messageNamesTo("TessalyPanel_UI"),
            (std::vector<std::string>{"LoadApplet", "INIT"}));
  EXPECT_EQ(testhost::ChildElements(initPayload(), "/xmldata/localizedStrings"),
            testhost::ChildElements(firstPayload, "/xmldata/localizedStrings"));
  EXPECT_EQ(processor().viewInstances, std::set<std::string>{"ui-A"});

  EXPECT_EQ(deliver("Init", "<data/>", "ui-B"), "Success");
  EXPECT_EQ(processor().viewInstances, (std::set<std::string>{"ui-A", "ui-B"}));
}

TEST_F(StartupHandlersTest, SilentLocalizationSendsTheDefaultTexts) {
  EXPECT_EQ(deliver("Init", "<data/>"), "Success");
  const std::string payload = initPayload();
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/tabDisplayName"), "Tessaly");
  EXPECT_EQ(testhost::ValueAt(payload, "//loc[@id='SortLabel']"), "Sort");
  EXPECT_EQ(testhost::ValueAt(payload, "//loc[@id='TessalyTabText']"), "Tessaly");
  EXPECT_EQ(testhost::ValueAt(payload, "//loc[@id='CloudErrorTitle']"),
            "$$$/XELT/TessalyPanel/CloudErrorTitle");
  EXPECT_EQ(testhost::ValueAt(payload, "//loc[@id='byNameText']"), "by {0}");
}

TEST_F(StartupHandlersTest, TranslatedTextsReachTheUi) {
  paneltest::AnswerLocalizationRequests(host, nullptr);
  EXPECT_EQ(deliver("Init", "<data/>"), "Success");
  const std::string payload = initPayload();
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/tabDisplayName"),
            paneltest::Translated("$$$/XELT/TessalyPanel/TabName"));
  EXPECT_EQ(testhost::ValueAt(payload, "//loc[@id='SortLabel']"),
            paneltest::Translated("$$$/XELT/TessalyPanel/SortMenu"));
}

TEST_F(StartupHandlersTest, OnUIQuitForgetsTheInstanceNamedInItsPayload) {
  deliver("Init", "<data/>", "ui-A");
  deliver("Init", "<data/>", "ui-B");
  host.clearMessages();

  struct Case {
    const char* payload;
    const char* sender;
    std::set<std::string> left;
  };
  const std::vector<Case> cases = {
      {"ui-A", "ui-B", {"ui-B"}}, {"ui-C", "ui-B", {"ui-B"}},
      {"", "ui-B", {"ui-B"}},  // the sender does not count, only the payload
      {"ui-B", "ui-X", {}},       {"ui-B", "ui-X", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deliver("OnUIQuit", c.payload, c.sender), "0") << c.payload;
    EXPECT_FALSE(lastAnswerOwned);
    EXPECT_EQ(processor().viewInstances, c.left) << c.payload;
  }
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(StartupHandlersTest, ShowViewAnswersWhetherThePayloadIsXml) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<data/>", "Success"}, {"<view name=\"x\"><a/></view>", "Success"},
      {"", "<error/>"},       {"<data>", "<error/>"},
      {"text", "<error/>"},
  };
  for (const auto& [payload, answer] : cases) {
    EXPECT_EQ(deliver("ShowView", payload), answer) << payload;
    EXPECT_FALSE(lastAnswerOwned) << payload;
  }
  EXPECT_TRUE(host.messages().empty());
  EXPECT_TRUE(processor().viewInstances.empty());
  EXPECT_TRUE(panelLog().empty());
}

}  // namespace
