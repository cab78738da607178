/*
 * Sends link messages to the panel and compares the road they take, meaning the dictionary lookups
 * and the addresses opened through the container, with the expected one. An address is sought in
 * the local configuration, then in the dictionary, then in the caller's default, and is opened
 * only if it is an http or https address. The fixtures set up those sources: LinkTest fills the
 * dictionary, and the two override fixtures add a configuration. The loops expect road() and log
 * to show just the latest message, so a case does not have to allow for the ones before it.
 */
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

// The link goes into the XML unescaped, so a case has to write "&" as "&amp;" itself.
std::string Link(const std::string& link) { return "<xmldata><link>" + link + "</link></xmldata>"; }

// Left out, the mode is an empty element, which selects the catalogue help in
// ErrorLearnMoreClicked. LearnMoreClickedOnMaskScreen does not read the mode.
std::string ErrorType(const std::string& errorType, const std::string& mode = "") {
  return "<xmldata><mode>" + mode + "</mode><errorType>" + errorType + "</errorType></xmldata>";
}

class LinkTest : public AlertsTest {
 protected:
  // The base fixture is set up first, then the container's answer and three dictionary pages are
  // added: one that can be opened, one with a scheme that is refused, and one wrapped in layout
  // white space.
  void SetUp() override {
    AlertsTest::SetUp();
    host.answer("Q7Container_BL", "LaunchQDMJumpURL", "jumped");
    dictionary[std::string(kKeyPrefix) + "HelpPage"] = "https://help.test/page";
    dictionary[std::string(kKeyPrefix) + "LocalPage"] = "file:///etc/passwd";
    dictionary[std::string(kKeyPrefix) + "PaddedPage"] = "\n    https://padded.test/\n  ";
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
      // White space that an XML layout puts around a value is not part of it.
      {" https://leading.blank.test", {Opened("https://leading.blank.test")}},
      {"\n    https://own.line.test/a?b=1&amp;c=2\n  ",
       {Opened("https://own.line.test/a?b=1&c=2")}},
      {"\t\r\nhttp://tabs.test\t", {Opened("http://tabs.test")}},
      {"\n  HelpPage\n", {Localized("HelpPage"), Opened("https://help.test/page")}},
      {"PaddedPage", {Localized("PaddedPage"), Opened("https://padded.test/")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("OpenURL", Link(c.link)), "") << c.link;
    EXPECT_FALSE(lastAnswerOwned) << c.link;
    EXPECT_EQ(road(), c.road) << c.link;
    EXPECT_EQ(log, std::vector<Line>{}) << c.link;
  }
  paneltest::ExpectSentByPanel(sent("LaunchQDMJumpURL"), "Q7Container_BL", "LaunchQDMJumpURL",
                               false);
}

TEST_F(LinkTest, OpenUrlRefusesEverythingButWebAddresses) {
  struct Case {
    const char* link;
    Strings road;
    // The text the warning must show: the address after trimming and lookup, not the raw link.
    const char* refused;
  };
  const Case cases[] = {
      {"javascript:alert(1)", {}, "javascript:alert(1)"},
      {"file:///Applications/Calculator.app", {}, "file:///Applications/Calculator.app"},
      {"ssh://host.test", {}, "ssh://host.test"},
      {"\xc2\xa0https://no-break.space.test", {}, "\xc2\xa0https://no-break.space.test"},
      {"https ://inner.blank.test", {}, "https ://inner.blank.test"},
      {"\n \n", {}, ""},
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
  // Both payloads give an empty link: the first has no such element, and the second does not
  // parse.
  for (const char* payload : {"<xmldata/>", "not xml"}) {
    EXPECT_EQ(send("OpenURL", payload), "") << payload;
    EXPECT_EQ(road(), Strings{}) << payload;
    // Stops the test here if nothing was logged, since back() on an empty vector is undefined.
    // Only the last line is compared, which leaves room for lines logged before the refusal.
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
  // The mode is compared exactly, so "Learn-More-Moodshelf" gets the catalogue page. It only
  // chooses the default: for "quota" the dictionary has an address, and that one opens from either
  // message.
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
      {"LearnMoreClickedOnMaskScreen",
       ErrorType("quota"),
       {Localized("LearnMoreUrl_quota"), Opened("https://help.test/quota")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send(c.message, c.payload), "") << c.payload;
    EXPECT_FALSE(lastAnswerOwned);
    EXPECT_EQ(road(), c.road) << c.message << " " << c.payload;
    EXPECT_EQ(log, std::vector<Line>{}) << c.payload;
  }
}

TEST_F(LinkTest, LearnMoreDefaultFollowsEachClickNotTheFirst) {
  // One resource, three defaults: the dictionary has no text for it, so each
  // click opens the page of its own mode, whichever came first.
  struct Case {
    const char* message;
    const char* mode;
    const char* opened;
  };
  // The lookup is expected again on each click because "LearnMoreUrl_network" is not one of the
  // panel's own resources. Were a default stored under the key, the second click would open the
  // moodshelf page instead of the catalogue.
  const Case cases[] = {
      {"ErrorLearnMoreClicked", "learn-more-moodshelf", TessalyConfig::kMoodshelfHelpURL},
      {"ErrorLearnMoreClicked", "learn-more", TessalyConfig::kCatalogueHelpURL},
      {"LearnMoreClickedOnMaskScreen", "", TessalyConfig::kPanelProductURL},
      {"ErrorLearnMoreClicked", "learn-more-moodshelf", TessalyConfig::kMoodshelfHelpURL},
      {"LearnMoreClickedOnMaskScreen", "", TessalyConfig::kPanelProductURL},
  };
  for (const Case& c : cases) {
    send(c.message, ErrorType("network", c.mode));
    EXPECT_EQ(road(), (Strings{Localized("LearnMoreUrl_network"), Opened(c.opened)}))
        << c.message << " " << c.mode;
  }
}

TEST_F(LinkTest, ResourceKeysOfTheUiNeitherPoisonNorGrowTheKeptTexts) {
  // A link naming the panel's own resource has no default; the plans link
  // asked for afterwards still falls back to its own.
  send("OpenURL", Link("UpgradeNowURL"));
  // Without a default the key resolves to itself, and "UpgradeNowURL" is no web address, so the
  // road ends at the lookup.
  EXPECT_EQ(road(), Strings{Localized("UpgradeNowURL")});
  EXPECT_EQ(send("AlertResponseFreeUser", "<xmldata><response>Learn</response></xmldata>"),
            "jumped");
  // No second lookup is expected: this is a panel resource, so the dictionary's answer is kept,
  // even the answer that it has no text. The default is not part of what is kept and still
  // applies.
  EXPECT_EQ(road(), Strings{Opened(TessalyConfig::kUpgradeNowURL)});

  // Keys the UI chooses are asked for on every click and kept nowhere.
  for (int round = 0; round < 2; ++round) {
    // The second round is the one that matters, since a kept key would be missing its lookup
    // there. Only the front of the road is compared because "HelpPage" goes on to open a page and
    // the unknown keys do not.
    for (const std::string key : {"HelpPage", "Unknown1", "Unknown2"}) {
      send("OpenURL", Link(key));
      EXPECT_EQ(road().front(), Localized(key)) << key << " round " << round;
    }
    send("ErrorLearnMoreClicked", ErrorType("type" + std::to_string(round)));
    EXPECT_EQ(road().front(), Localized("LearnMoreUrl_type" + std::to_string(round)));
  }
}

// The unreadable payload leaves both mode and error type empty. The key is then "LearnMoreUrl_",
// which is not empty, so unlike an empty link it is looked up.
TEST_F(LinkTest, LearnMoreWithoutPayloadUsesTheCatalogueHelpUnderTheBareKey) {
  EXPECT_EQ(send("ErrorLearnMoreClicked", "not xml"), "");
  EXPECT_EQ(road(),
            (Strings{Localized("LearnMoreUrl_"), Opened(TessalyConfig::kCatalogueHelpURL)}));
  // The parser may complain about the payload, but a line from another component, such as a
  // refused link, fails the test.
  for (const Line& line : log) EXPECT_EQ(line.component, "XMLParser") << line;
}

TEST_F(LinkTest, ErrorTypeCannotSlipInAnAddressOfAnotherScheme) {
  // An error type holding "=" is part of the resource's name: the text after
  // it is not taken for a default address.
  for (const char* message : {"ErrorLearnMoreClicked", "LearnMoreClickedOnMaskScreen"}) {
    // The message name makes the two keys differ. The key contains ":", yet it is still looked up,
    // because these handlers resolve it before LaunchQDMJumpURL tells addresses from keys.
    const std::string resource = std::string("LearnMoreUrl_x") + message + "=javascript:alert(1)";
    // The handler adds "LearnMoreUrl_" itself, so the prefix is cut off here. sizeof counts the
    // closing null, 14 in all, hence the minus 1 for 13 characters.
    send(message, ErrorType(resource.substr(sizeof("LearnMoreUrl_") - 1)));
    const char* page = std::string(message) == "ErrorLearnMoreClicked"
                           ? TessalyConfig::kCatalogueHelpURL
                           : TessalyConfig::kPanelProductURL;
    EXPECT_EQ(road(), (Strings{Localized(resource), Opened(page)})) << message;
    EXPECT_EQ(log, std::vector<Line>{}) << message;
  }
}

TEST_F(LinkTest, OneUpLearnMoreOpensItsPageAndAnswersSuccess) {
  // Replaces the "jumped" from SetUp with an empty answer, to show that "Success" does not depend
  // on what the container returns.
  host.answer("Q7Container_BL", "LaunchQDMJumpURL", "");
  EXPECT_EQ(send("OneUpLearnMoreClick", "not read"), "Success");
  EXPECT_EQ(road(),
            (Strings{Localized("OneUpLearnMoreUrl"), Opened(TessalyConfig::kOneUpLearnMoreURL)}));
  EXPECT_EQ(log, std::vector<Line>{Panel(30, "Inside OneUpLearnMoreClick")});
}

class LinkOverrideTest : public LinkTest {
 protected:
  // Set in the constructor because GoogleTest runs it before SetUp, so the configuration is there
  // when the base fixture sets up. The support address sits in a second namespace on purpose: link
  // resources are read from the first one only.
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
  // A configured address ends the search, so those roads have no lookup, even for "UpgradeNowURL",
  // which the dictionary knows too. The support link finds nothing in its namespace and goes
  // through dictionary and default.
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

// A configured address that is refused does not fall back to the dictionary or the default. The
// empty answer comes from LaunchQDMJumpURL, which returns before it contacts the container.
TEST_F(LinkOverrideTest, OverrideOfAnotherSchemeIsNotOpenedEither) {
  EXPECT_EQ(send("AlertResponseStorageLimitReached", ""), "");
  EXPECT_EQ(road(), Strings{});
  EXPECT_EQ(log, std::vector<Line>{PanelWarn("smb://files.site.test/")});
}

class LinkOverrideTextTest : public LinkTest {
 protected:
  LinkOverrideTextTest() {
    // The raw string keeps its line breaks and indentation, so the quota address reaches the panel
    // with white space around it. The two one-line addresses hold "&" in the two ways XML allows,
    // as an entity and in CDATA.
    localConfig = R"(<Q7Config><config><namespace name="com.pelmora.xelt.tessaly">
        <property name="UpgradeNowURL">https://plans.site.test/?a=1&amp;b=2</property>
        <property name="OneUpLearnMoreUrl"><![CDATA[https://one-up.site.test/?a=1&b=2]]></property>
        <property name="LearnMoreUrl_quota">
          https://quota.site.test/
        </property>
        <property name="HelpPage">http://help.site.test/?x=&lt;y&gt;</property>
        <property name="ContactCustomerSupportURL"><![CDATA[   ]]></property>
      </namespace></config></Q7Config>)";
  }
};

TEST_F(LinkOverrideTextTest, ConfiguredAddressesAreTheirTextWithoutTheLayout) {
  struct Case {
    const char* message;
    std::string payload;
    Strings road;
  };
  // The three blanks in CDATA trim to an empty text, which counts as not configured, so the
  // support link goes on to the dictionary and then its default.
  const Case cases[] = {
      {"AlertResponseFreeUser",
       "<xmldata><response>Learn</response></xmldata>",
       {Opened("https://plans.site.test/?a=1&b=2")}},
      {"OneUpLearnMoreClick", "", {Opened("https://one-up.site.test/?a=1&b=2")}},
      {"ErrorLearnMoreClicked", ErrorType("quota"), {Opened("https://quota.site.test/")}},
      {"LearnMoreClickedOnMaskScreen", ErrorType("quota"), {Opened("https://quota.site.test/")}},
      {"OpenURL", Link("HelpPage"), {Opened("http://help.site.test/?x=<y>")}},
      // A blank override counts as none.
      {"ErrorTessalyCustomerSupportClicked",
       "",
       {Localized("ContactCustomerSupportURL"), Opened(TessalyConfig::kContactCustomerSupportURL)}},
  };
  for (const Case& c : cases) {
    send(c.message, c.payload);
    EXPECT_EQ(road(), c.road) << c.message;
    // Refusals are logged at level 20, so an empty list here means that no address was turned
    // down.
    EXPECT_EQ(panelLog(20), Strings{}) << c.message;
  }
}

}  // namespace
