#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/alerts_test_support.h"
#include "panel/panel_config.h"

namespace {

using alertstest::AlertsTest;
using alertstest::kKeyPrefix;
using alertstest::Line;
using alertstest::Localized;
using alertstest::Opened;
using alertstest::Panel;
using alertstest::PanelWarn;
using alertstest::Strings;

std::string Link(const std::string& link) { return "<xmldata><link>" + link + "</link></xmldata>"; }

std::string ErrorType(const std::string& errorType, const std::string& mode = "") {
  return "<xmldata><mode>" + mode + "</mode><errorType>" + errorType + "</errorType></xmldata>";
}

class LinkTest : public AlertsTest {
 protected:
  void SetUp() override {
    AlertsTest::SetUp();
    host.answer("Q7Container_BL", "LaunchQDMJumpURL", "jumped");
    dictionary[std::string(kKeyPrefix) + "HelpPage"] = "https://help.test/page";
    dictionary[std::string(kKeyPrefix) + "LocalPage"] = "file:///etc/passwd";
  }
};

TEST_F(LinkTest, OpenUrlSendsWebAddressesAsGivenAndResolvesResourceKeys) {
  struct Case {
    const char* link;
    Strings road;
  };
  const Case cases[] = {
      {"https://www.example.test/a?b=1&amp;c=%20",
       {Opened("https://www.example.test/a?b=1&c=%20")}},
      {"http://example.test", {Opened("http://example.test")}},
      {"HTTPS://EXAMPLE.TEST/", {Opened("HTTPS://EXAMPLE.TEST/")}},
      {"HelpPage", {Localized("HelpPage"), Opened("https://help.test/page")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("OpenURL", Link(c.link)), "") << c.link;
    EXPECT_FALSE(lastAnswerOwned) << c.link;
    EXPECT_EQ(road(), c.road) << c.link;
    EXPECT_EQ(log, std::vector<Line>{}) << c.link;
  }
  downloadtest::ExpectSentByPanel(sent("LaunchQDMJumpURL"), "Q7Container_BL", "LaunchQDMJumpURL",
                                  false);
}

TEST_F(LinkTest, OpenUrlRefusesEverythingButWebAddresses) {
  struct Case {
    const char* link;
    Strings road;
    const char* refused;
  };
  const Case cases[] = {
      {"javascript:alert(1)", {}, "javascript:alert(1)"},
      {"file:///Applications/Calculator.app", {}, "file:///Applications/Calculator.app"},
      {"ssh://host.test", {}, "ssh://host.test"},
      {" https://leading.blank.test", {}, " https://leading.blank.test"},
      {"httpx://example.test", {}, "httpx://example.test"},
      {"www.example.test", {}, "www.example.test"},
      {"LocalPage", {Localized("LocalPage")}, "file:///etc/passwd"},
      // A key the dictionary does not know resolves to itself.
      {"UnknownPage", {Localized("UnknownPage")}, "UnknownPage"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("OpenURL", Link(c.link)), "") << c.link;
    EXPECT_EQ(road(), c.road) << c.link;
    EXPECT_EQ(log, std::vector<Line>{PanelWarn(c.refused)}) << c.link;
  }
}

TEST_F(LinkTest, OpenUrlWithoutLinkLooksUpTheEmptyKeyAndOpensNothing) {
  for (const char* payload : {"<xmldata/>", "not xml"}) {
    EXPECT_EQ(send("OpenURL", payload), "") << payload;
    EXPECT_EQ(road(), Strings{}) << payload;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), PanelWarn("")) << payload;
  }
}

TEST_F(LinkTest, LearnMorePicksTheHelpPageByModeAndTheAddressByErrorType) {
  dictionary[std::string(kKeyPrefix) + "LearnMoreUrl_quota"] = "https://help.test/quota";
  struct Case {
    const char* message;
    std::string payload;
    Strings road;
  };
  const Case cases[] = {
      {"ErrorLearnMoreClicked",
       ErrorType("network", "learn-more-moodshelf"),
       {Localized("LearnMoreUrl_network"), Opened(TessalyConfig::kMoodshelfHelpURL)}},
      {"ErrorLearnMoreClicked",
       ErrorType("server", "learn-more"),
       {Localized("LearnMoreUrl_server"), Opened(TessalyConfig::kCatalogueHelpURL)}},
      {"ErrorLearnMoreClicked",
       ErrorType("offline", "Learn-More-Moodshelf"),
       {Localized("LearnMoreUrl_offline"), Opened(TessalyConfig::kCatalogueHelpURL)}},
      {"ErrorLearnMoreClicked",
       ErrorType("quota", "learn-more-moodshelf"),
       {Localized("LearnMoreUrl_quota"), Opened("https://help.test/quota")}},
      {"LearnMoreClickedOnMaskScreen",
       ErrorType("disabled"),
       {Localized("LearnMoreUrl_disabled"), Opened(TessalyConfig::kPanelProductURL)}},
      {"LearnMoreClickedOnMaskScreen", ErrorType("quota"), {Opened("https://help.test/quota")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send(c.message, c.payload), "") << c.payload;
    EXPECT_FALSE(lastAnswerOwned);
    EXPECT_EQ(road(), c.road) << c.message << " " << c.payload;
    EXPECT_EQ(log, std::vector<Line>{}) << c.payload;
  }
}

TEST_F(LinkTest, LearnMoreWithoutPayloadUsesTheCatalogueHelpUnderTheBareKey) {
  EXPECT_EQ(send("ErrorLearnMoreClicked", "not xml"), "");
  EXPECT_EQ(road(),
            (Strings{Localized("LearnMoreUrl_"), Opened(TessalyConfig::kCatalogueHelpURL)}));
  for (const Line& line : log) EXPECT_EQ(line.component, "XMLParser") << line;
}

TEST_F(LinkTest, ErrorTypeCannotSlipInAnAddressOfAnotherScheme) {
  // The text after "=" is the default address, so an error type holding "="
  // chooses the address itself.
  for (const char* message : {"ErrorLearnMoreClicked", "LearnMoreClickedOnMaskScreen"}) {
    send(message, ErrorType(std::string("x") + message + "=javascript:alert(1)"));
    EXPECT_EQ(road(), Strings{Localized(std::string("LearnMoreUrl_x") + message)}) << message;
    ASSERT_EQ(log.size(), 1u) << message;
    EXPECT_EQ(log[0].level, 20);
    EXPECT_EQ(log[0].component, "TESSALY_PANEL");
  }
}

TEST_F(LinkTest, OneUpLearnMoreOpensItsPageAndAnswersSuccess) {
  host.answer("Q7Container_BL", "LaunchQDMJumpURL", "");
  EXPECT_EQ(send("OneUpLearnMoreClick", "not read"), "Success");
  EXPECT_EQ(road(),
            (Strings{Localized("OneUpLearnMoreUrl"), Opened(TessalyConfig::kOneUpLearnMoreURL)}));
  EXPECT_EQ(log, std::vector<Line>{Panel(30, "Inside OneUpLearnMoreClick")});
}

class LinkOverrideTest : public LinkTest {
 protected:
  LinkOverrideTest() {
    localConfig =
        "<Q7Config><config>"
        "<namespace name=\"com.pelmora.xelt.tessaly\">"
        "<property name=\"UpgradeNowURL\">https://plans.site.test/</property>"
        "<property name=\"OneUpLearnMoreUrl\">https://one-up.site.test/</property>"
        "<property name=\"LearnMoreUrl_quota\">https://quota.site.test/</property>"
        "<property name=\"HelpPage\">http://help.site.test/</property>"
        "<property name=\"ViewArchivedFilesUrl\">smb://files.site.test/</property>"
        "</namespace>"
        "<namespace name=\"xelt.panel.tessaly\">"
        "<property name=\"ContactCustomerSupportURL\">https://wrong.namespace.test/</property>"
        "</namespace></config></Q7Config>";
  }
};

TEST_F(LinkOverrideTest, LocalConfigurationWinsOverDictionaryAndDefault) {
  dictionary[std::string(kKeyPrefix) + "UpgradeNowURL"] = "https://plans.test/de";
  struct Case {
    const char* message;
    std::string payload;
    Strings road;
    const char* answer;
  };
  const Case cases[] = {
      {"AlertResponseFreeUser",
       "<xmldata><response>Learn</response></xmldata>",
       {Opened("https://plans.site.test/")},
       "jumped"},
      {"OneUpLearnMoreClick", "", {Opened("https://one-up.site.test/")}, "Success"},
      {"ErrorLearnMoreClicked", ErrorType("quota"), {Opened("https://quota.site.test/")}, ""},
      {"OpenURL", Link("HelpPage"), {Opened("http://help.site.test/")}, ""},
      {"ErrorTessalyCustomerSupportClicked",
       "",
       {Localized("ContactCustomerSupportURL"), Opened(TessalyConfig::kContactCustomerSupportURL)},
       "jumped"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send(c.message, c.payload), c.answer) << c.message;
    EXPECT_EQ(road(), c.road) << c.message;
  }
}

TEST_F(LinkOverrideTest, OverrideOfAnotherSchemeIsNotOpenedEither) {
  EXPECT_EQ(send("AlertResponseStorageLimitReached", ""), "");
  EXPECT_EQ(road(), Strings{});
  EXPECT_EQ(log, std::vector<Line>{PanelWarn("smb://files.site.test/")});
}

}  // namespace
