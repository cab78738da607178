#include "panel/init_payload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "panel/localization_table_test_support.h"
#include "panel/panel_config.h"
#include "panel/panel_test_support.h"

namespace {

using Processor = TessalyAppBLMessageProcessor;
using hosting::HostMessage;
using testhost::XmlElement;
using Attributes = std::vector<std::pair<std::string, std::string>>;
using Texts = std::vector<std::pair<std::string, std::string>>;

const char kCataloguePath[] = "/api/v1/tessaly/assets?page=1&sort=featured";

XmlElement Loc(const std::string& id, const std::string& text) {
  return {"loc", text, {{"id", id}}};
}

// The loc elements the UI receives once every resource has its translation.
std::vector<XmlElement> ExpectedTranslatedLocs(bool anyAssetDownloaded) {
  std::vector<XmlElement> locs;
  for (const TessalyUtils::InitFixedText& fixed : TessalyUtils::initFixedTexts()) {
    if (fixed.onlyBeforeFirstDownload && anyAssetDownloaded) continue;
    locs.push_back(
        Loc(fixed.id, paneltest::Translated(paneltest::FullKey(paneltest::RowFor(fixed.member)))));
  }
  std::vector<paneltest::LocalizationRow> entries;
  for (const auto& row : TessalyUtils::localizationRows()) {
    if (row.shortKey != nullptr) entries.push_back(row);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::string(a.shortKey) < std::string(b.shortKey);
  });
  for (const auto& row : entries)
    locs.push_back(Loc(row.shortKey, paneltest::Translated(paneltest::FullKey(row))));
  return locs;
}

std::vector<XmlElement> DefaultAssetTypes() {
  std::vector<XmlElement> types;
  for (const char* mime :
       {"image/x-pelmora-pictorn-brush", "application/vnd.pelmora.brush.brush+zip",
        "application/vnd.pelmora.zq.brush+zip"}) {
    types.push_back({"type",
                     "application/vnd.pelmora.element.brush+vkx",
                     {{"mimetype", mime}, {"isThumbnailRequired", "true"}}});
  }
  return types;
}

// Top-level name and text pairs, with the two container elements' texts left
// out (their children are compared on their own).
Texts TopLevel(const std::string& payload) {
  Texts top = testhost::ChildTexts(payload);
  for (auto& [name, text] : top) {
    if (name == "localizedStrings" || name == "assets") text.clear();
  }
  return top;
}

class InitPayloadTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "fr_CA.UTF-8", 1);
    PanelTest::SetUp();
  }

  void answerPreferences(const std::map<std::string, std::string>& values) {
    host.answerWith("Q7Prefs_CoreExt", "GetValue", [values](const HostMessage& m) {
      auto value = values.find(testhost::ValueAt(m.xmlData, "/q7prefs/key"));
      return value == values.end() ? std::optional<std::string>() : value->second;
    });
  }

  void answerContainer() {
    host.answer("FilesPanel_BL", "IsPrivateCloudAvailable", "false");
    host.answer("Q7Container_BL", "getQDMClientID", "client<id>&1");
    host.answer("Q7Container_BL", "GetUserProfileXml",
                "<profile><profileData><UserGuid>G&lt;1&gt;</UserGuid>"
                "<AccessToken>tok&amp;en</AccessToken></profileData></profile>");
  }

  // The payload of the last "INIT" the UI applet received.
  std::string lastInitPayload() const {
    std::string payload = "<no INIT>";
    for (const HostMessage& m : host.messagesTo("TessalyPanel_UI")) {
      if (m.message == "INIT") payload = m.xmlData;
    }
    return payload;
  }

  // Builds the payload directly and returns it with the requests it made.
  std::string build(std::vector<HostMessage>* requests = nullptr) {
    host.clearMessages();
    const std::string payload = processor().initializeUI();
    if (requests) *requests = host.messages();
    return payload;
  }
};

TEST_F(InitPayloadTest, InitSendsTheWholePayloadForBothFirstDownloadStates) {
  struct Case {
    const char* anyAssetDownloadedYet;  // the preference's stored value
    bool bitSet;
    size_t locCount;
  };
  const std::vector<Case> cases = {{"false", false, 88}, {"true", true, 80}};

  paneltest::AnswerLocalizationRequests(host, nullptr);
  answerContainer();
  for (const Case& c : cases) {
    answerPreferences({{"anyAssetDownloadedYet", c.anyAssetDownloadedYet},
                       {"moodshelfOneUpShown", "true"},
                       {"moodshelfOneUpShownForOVEP", "false"}});
    host.clearMessages();
    ASSERT_EQ(deliver("Init", "<data/>"), "Success") << c.anyAssetDownloadedYet;
    const std::string payload = lastInitPayload();

    EXPECT_EQ(testhost::RootName(payload), "xmldata") << c.anyAssetDownloadedYet;
    const Texts expectedTop = {
        {"tabDisplayName", paneltest::Translated("$$$/XELT/TessalyPanel/TabName")},
        {"isPanelDisabled", "false"},
        {"isOVEPEnabled", "false"},
        {"localizedStrings", ""},
        {"initURL", std::string(TessalyConfig::kDefaultBaseURL) + kCataloguePath},
        {"cpAPIkey", "client<id>&1"},
        {"userGuid", "G<1>"},
        {"accessToken", "tok&en"},
        {"locale", "fr_CA"},
        {"moodshelfFeatureFlag", "false"},
        {"isAnyAssetDownloadedYet", c.bitSet ? "false" : "true"},
        {"isMoodshelfOneUpShown", "true"},
        {"storageHostName", TessalyConfig::kDefaultStorageHostName},
        {"assets", ""},
    };
    EXPECT_EQ(TopLevel(payload), expectedTop) << c.anyAssetDownloadedYet;
    for (const XmlElement& element : testhost::ChildElements(payload)) {
      EXPECT_TRUE(element.attributes.empty()) << element.name;
    }

    const std::vector<XmlElement> locs =
        testhost::ChildElements(payload, "/xmldata/localizedStrings");
    EXPECT_EQ(locs.size(), c.locCount) << c.anyAssetDownloadedYet;
    const std::vector<XmlElement> expectedLocs = ExpectedTranslatedLocs(c.bitSet);
    ASSERT_EQ(expectedLocs.size(), c.locCount);
    for (size_t i = 0; i < std::min(locs.size(), expectedLocs.size()); ++i) {
      EXPECT_EQ(locs[i], expectedLocs[i]) << c.anyAssetDownloadedYet << " loc " << i;
    }
    EXPECT_EQ(testhost::ChildElements(payload, "/xmldata/assets"), DefaultAssetTypes());
    // Markup in the texts stayed text.
    EXPECT_EQ(testhost::ValueAt(payload, "//b"), "<absent>");
  }
}

TEST_F(InitPayloadTest, FixedIdsCarryTheTextsOfTheirResources) {
  // The ids the UI knows under names of its own.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"userInterfaceWelcomeText", "UserInterfacesWelcomeText"},
      {"vectorShapesWelcomeText", "VectorWelcomeText"},
      {"downloadText", "DOWNLOADText"},
      {"byNameText", "FNAME_LNAME"},
      {"BytesText", "BytesText"},
      {"DecimalSeperator", "DecimalSeperator"},
  };
  paneltest::AnswerLocalizationRequests(host, nullptr);
  processor().initLocalization();
  const std::string payload = build();
  for (const auto& [id, resource] : cases) {
    EXPECT_EQ(testhost::ValueAt(payload, "//loc[@id='" + std::string(id) + "']"),
              paneltest::Translated(TessalyUtils::kLocalizationKeyPrefix + std::string(resource)))
        << id;
  }
}

TEST_F(InitPayloadTest, WelcomeTextsSitBetweenTheSearchHeaderAndTheFooterHeader) {
  processor().initLocalization();
  const std::vector<std::string> welcome = {"welcomeHeader",           "welcomeText",
                                            "forPlacementWelcomeText", "userInterfaceWelcomeText",
                                            "patternsWelcomeText",     "iconsWelcomeText",
                                            "brushesWelcomeText",      "vectorShapesWelcomeText"};
  for (bool anyAssetDownloaded : {false, true}) {
    processor().flags = anyAssetDownloaded ? Processor::kAnyAssetDownloadedYet : 0;
    std::vector<std::string> ids;
    for (const XmlElement& loc : testhost::ChildElements(build(), "/xmldata/localizedStrings")) {
      ids.push_back(loc.attributes.empty() ? "" : loc.attributes[0].second);
    }
    ASSERT_GE(ids.size(), 11u);
    std::vector<std::string> expectedStart = {"searchPlaceholder", "searchResultHeader"};
    if (!anyAssetDownloaded)
      expectedStart.insert(expectedStart.end(), welcome.begin(), welcome.end());
    expectedStart.push_back("allCategoriesFooterHeaderText");
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + expectedStart.size()),
              expectedStart)
        << anyAssetDownloaded;
    // Default texts arrive with their placeholders unfilled.
    EXPECT_EQ(testhost::ValueAt(build(), "//loc[@id='searchResultHeader']"), "Results({0})");
  }
}

TEST_F(InitPayloadTest, MapEntriesFollowInByteOrder) {
  processor().localizedStrings = {{"b", "1"}, {"a", "2"}, {"Z", "3"}, {"A", "4"}};
  const std::vector<XmlElement> locs =
      testhost::ChildElements(build(), "/xmldata/localizedStrings");
  ASSERT_EQ(locs.size(), TessalyUtils::initFixedTexts().size() + 4);
  const std::vector<XmlElement> tail(locs.end() - 4, locs.end());
  EXPECT_EQ(tail,
            (std::vector<XmlElement>{Loc("A", "4"), Loc("Z", "3"), Loc("a", "2"), Loc("b", "1")}));
}

TEST_F(InitPayloadTest, MakesItsFourRequestsInOrder) {
  std::vector<HostMessage> requests;
  build(&requests);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"FilesPanel_BL", "IsPrivateCloudAvailable"},
      {"Q7Container_BL", "getQDMClientID"},
      {"Q7Container_BL", "GetUserProfileXml"},
      {"Q7Container_BL", "GetUserProfileXml"}};
  ASSERT_EQ(requests.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(
        testhost::EnvelopeMismatches(
            requests[i], paneltest::SentByPanel(expected[i].first, expected[i].second, false)),
        "")
        << i;
    EXPECT_EQ(requests[i].xmlData, "") << i;
  }
}

TEST_F(InitPayloadTest, PanelIsDisabledOnlyWithoutPrivateCloudAndWithoutTheFeature) {
  struct Case {
    std::optional<std::string> cloudAnswer;
    bool panelEnabled;
    const char* disabled;
  };
  const std::vector<Case> cases = {
      {std::string("true"), false, "false"}, {std::string("TRUE"), false, "true"},
      {std::string("1"), false, "true"},     {std::nullopt, false, "true"},
      {std::string("false"), false, "true"}, {std::string("false"), true, "false"},
      {std::nullopt, true, "false"},         {std::string("true"), true, "false"},
  };
  for (const Case& c : cases) {
    const std::string label = c.cloudAnswer.value_or("<none>") + (c.panelEnabled ? " on" : " off");
    host.answerWith("FilesPanel_BL", "IsPrivateCloudAvailable",
                    [&c](const HostMessage&) { return c.cloudAnswer; });
    processor().isTessalyPanelEnabled = c.panelEnabled;
    processor().isPrivateCloudAvailable = "stale";
    EXPECT_EQ(testhost::ValueAt(build(), "/xmldata/isPanelDisabled"), c.disabled) << label;
    EXPECT_EQ(processor().isPrivateCloudAvailable, c.cloudAnswer.value_or("")) << label;
  }
}

TEST_F(InitPayloadTest, FlagWordShapesTheStateElements) {
  using P = Processor;
  struct Case {
    bool ovep;
    uint32_t flags;
    const char* featureFlag;
    const char* anyAssetDownloadedYet;
    const char* oneUpShown;
  };
  const std::vector<Case> cases = {
      {false, 0, "false", "true", "false"},
      {false, P::kMoodshelfOneUpShown, "false", "true", "true"},
      {false, P::kMoodshelfOneUpShownForOVEP, "false", "true", "false"},
      {true, P::kMoodshelfOneUpShown, "false", "true", "false"},
      {true, P::kMoodshelfOneUpShownForOVEP, "false", "true", "true"},
      {false, P::kMoodshelfFeatureFlag, "true", "true", "false"},
      {true, P::kAnyAssetDownloadedYet | P::kMoodshelfFeatureFlag, "true", "false", "false"},
      {false, 0xF, "true", "false", "true"},
  };
  for (const Case& c : cases) {
    processor().isOVEPEnabled = c.ovep;
    processor().flags = c.flags;
    const std::string payload = build();
    const std::string label = std::to_string(c.flags) + (c.ovep ? " ovep" : "");
    EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/isOVEPEnabled"), c.ovep ? "true" : "false")
        << label;
    EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/moodshelfFeatureFlag"), c.featureFlag) << label;
    EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/isAnyAssetDownloadedYet"),
              c.anyAssetDownloadedYet)
        << label;
    EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/isMoodshelfOneUpShown"), c.oneUpShown) << label;
  }
}

TEST_F(InitPayloadTest, CatalogueAddressAppendsThePathToTheBaseAsItIs) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", kCataloguePath},
      {"https://cat.example.test:443",
       std::string("https://cat.example.test:443") + kCataloguePath},
      {"https://cat.example.test:443/",
       std::string("https://cat.example.test:443/") + kCataloguePath},
  };
  for (const auto& [base, expected] : cases) {
    processor().baseURL = base;
    EXPECT_EQ(testhost::ValueAt(build(), "/xmldata/initURL"), expected) << base;
  }
}

TEST_F(InitPayloadTest, SilentHostGivesEmptyAnswersAndAFreshGuid) {
  const std::string payload = build();
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/cpAPIkey"), "");
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/accessToken"), "");
  EXPECT_TRUE(std::regex_match(testhost::ValueAt(payload, "/xmldata/userGuid"),
                               std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
  EXPECT_EQ(processor().isPrivateCloudAvailable, "");
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/isPanelDisabled"), "false");
}

TEST_F(InitPayloadTest, ProfileThatIsNotXmlGivesTheFailureToken) {
  host.answer("Q7Container_BL", "GetUserProfileXml", "<profileData>");
  EXPECT_EQ(testhost::ValueAt(build(), "/xmldata/accessToken"), "Failure");
}

TEST_F(InitPayloadTest, ReplacedAssetTypesTravelWithTheirAttributes) {
  processor().assetTypesXml =
      "<assets><type mimetype=\"a/&lt;b&gt;\" isThumbnailRequired=\"false\">x</type>"
      "<group><type mimetype=\"c/d\">y</type></group></assets>";
  const std::string payload = build();
  const std::vector<XmlElement> top = testhost::ChildElements(payload);
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top.back().name, "assets");
  EXPECT_EQ(testhost::ChildElements(payload, "/xmldata/assets"),
            (std::vector<XmlElement>{
                {"type", "x", {{"mimetype", "a/<b>"}, {"isThumbnailRequired", "false"}}},
                {"group", "y", {}}}));
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/assets/group/type/@mimetype"), "c/d");
}

TEST_F(InitPayloadTest, AssetTypesThatAreNotXmlLeaveThemOut) {
  for (const char* assetTypes : {"", "not xml", "<assets><type></assets>"}) {
    processor().assetTypesXml = assetTypes;
    host.clearLogLines();
    const std::string payload = build();
    const std::vector<XmlElement> top = testhost::ChildElements(payload);
    ASSERT_EQ(top.size(), 13u) << assetTypes;
    EXPECT_EQ(top.back().name, "storageHostName") << assetTypes;

    std::vector<std::string> refusals;
    for (const testhost::LogLine& line : host.logLines()) {
      if (line.component == "XMLParser" && line.level == 20) refusals.push_back(line.message);
    }
    ASSERT_EQ(refusals.size(), 3u) << assetTypes;
    EXPECT_EQ(refusals[0].rfind("Error in initWithXMLString", 0), 0u) << refusals[0];
    EXPECT_EQ(refusals[1], "Error in getRootNode") << assetTypes;
    EXPECT_EQ(refusals[2], "Error in addChildToNode, newNode or node is null!") << assetTypes;
  }
}

TEST_F(InitPayloadTest, StorageHostAndTabTextAreTheProcessorsOwn) {
  processor().storageHostName = "stage.example.test";
  processor().tabName = "Tab & <Co>";
  const std::string payload = build();
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/storageHostName"), "stage.example.test");
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/tabDisplayName"), "Tab & <Co>");
}

// Texts of peers reach the UI whatever they hold: what XML cannot hold is
// replaced by U+FFFD and the replacement logged, naming the element.
TEST_F(InitPayloadTest, PeerTextsXmlCannotHoldArriveRepaired) {
  const std::string replacement = "\xEF\xBF\xBD";
  host.answer("Q7Container_BL", "getQDMClientID", "client-\xE9\x01");
  processor().searchPlaceholder = "Search \xC0\xAF";
  processor().tabName = "Tab\xFF";
  const std::string payload = build();
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/cpAPIkey"), "client-" + replacement + replacement);
  EXPECT_EQ(testhost::ValueAt(payload, "/xmldata/tabDisplayName"), "Tab" + replacement);
  EXPECT_EQ(testhost::ValueAt(payload, "//loc[@id='searchPlaceholder']"),
            "Search " + replacement + replacement);
  EXPECT_EQ(TopLevel(payload).size(), 14u) << payload;

  std::vector<std::string> repairs;
  for (const testhost::LogLine& line : host.logLines()) {
    if (line.component == "XMLParser") {
      EXPECT_EQ(line.level, 20) << line.message;
      repairs.push_back(line.message);
    }
  }
  const std::string prefix = "Characters XML cannot hold were replaced in the text of ";
  EXPECT_EQ(repairs, (std::vector<std::string>{prefix + "tabDisplayName", prefix + "loc",
                                               prefix + "cpAPIkey"}));
}

// The panel's own values are written as they are or the payload does not go.
TEST_F(InitPayloadTest, OwnValueXmlCannotHoldSendsNoInit) {
  paneltest::AnswerLocalizationRequests(host, nullptr);
  answerContainer();
  processor().storageHostName = "stage\xE9.example.test";
  EXPECT_EQ(build(), "");
  host.clearMessages();
  EXPECT_EQ(deliver("Init", "<data/>"), "<error/>");
  EXPECT_EQ(lastInitPayload(), "<no INIT>");
  EXPECT_TRUE(processor().viewInstances.empty());
}

}  // namespace
