#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "panel/panel_test_support.h"

namespace {

using hosting::HostMessage;

bool IsFreshGuid(const std::string& text) {
  static const std::regex kGuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  return std::regex_match(text, kGuid);
}

class IdentityTest : public paneltest::PanelTest {
 protected:
  void answerProfile(const std::optional<std::string>& answer) {
    host.answerWith("Q7Container_BL", "GetUserProfileXml",
                    [answer](const HostMessage&) { return answer; });
  }
};

struct ProfileCase {
  const char* label;
  std::optional<std::string> answer;  // nullopt: the container does not answer
  const char* guid;                   // null: a freshly made GUID
  bool logsGuidMissing;
  const char* token;
  const char* authorization;
};

TEST_F(IdentityTest, ReadsTheProfileOrFallsBackAsDocumented) {
  const std::vector<ProfileCase> cases = {
      {"no answer", std::nullopt, nullptr, false, "", "bearer "},
      {"empty answer", std::string(), nullptr, false, "", "bearer "},
      {"not xml", std::string("<profileData><UserGuid>"), nullptr, false, "Failure", "Failure"},
      {"xml without the elements", std::string("<profile><name>x</name></profile>"), nullptr, true,
       "", "bearer "},
      {"empty elements",
       std::string("<profileData><UserGuid/><AccessToken></AccessToken>"
                   "</profileData>"),
       nullptr, false, "", "bearer "},
      {"token without guid",
       std::string("<profileData><AccessToken>tok-1</AccessToken></profileData>"), nullptr, true,
       "tok-1", "bearer tok-1"},
      {"both values",
       std::string("<profileData><UserGuid>guid-7</UserGuid><AccessToken>tok.en</AccessToken>"
                   "</profileData>"),
       "guid-7", false, "tok.en", "bearer tok.en"},
      {"profile at depth",
       std::string("<result><user><profileData><AccessToken>deep</AccessToken>"
                   "<UserGuid>guid-deep</UserGuid></profileData></user></result>"),
       "guid-deep", false, "deep", "bearer deep"},
      {"escaped values",
       std::string("<profileData><UserGuid>g&lt;1&gt;</UserGuid>"
                   "<AccessToken>a&amp;b</AccessToken></profileData>"),
       "g<1>", false, "a&b", "bearer a&b"},
  };

  for (const ProfileCase& c : cases) {
    answerProfile(c.answer);
    host.clearMessages();
    host.clearLogLines();

    const std::string guid = processor().getUserGuid();
    if (c.guid != nullptr) {
      EXPECT_EQ(guid, c.guid) << c.label;
    } else {
      EXPECT_TRUE(IsFreshGuid(guid)) << c.label << ": " << guid;
    }
    EXPECT_EQ(panelLog(50), c.logsGuidMissing ? std::vector<std::string>{"userGuid is empty"}
                                              : std::vector<std::string>{})
        << c.label;
    EXPECT_EQ(processor().getAuthTokenInternal(false), c.token) << c.label;
    EXPECT_EQ(processor().getAuthTokenInternal(true), c.authorization) << c.label;

    // Nothing is cached: each call asks the container again.
    const std::vector<HostMessage> sent = host.messages();
    ASSERT_EQ(sent.size(), 3u) << c.label;
    for (const HostMessage& m : sent) {
      EXPECT_EQ(testhost::EnvelopeMismatches(
                    m, paneltest::SentByPanel("Q7Container_BL", "GetUserProfileXml", false)),
                "")
          << c.label;
      EXPECT_EQ(m.xmlData, "") << c.label;
    }
  }
}

TEST_F(IdentityTest, MadeUpGuidsAreNotKept) {
  const std::string first = processor().getUserGuid();
  const std::string second = processor().getUserGuid();
  EXPECT_TRUE(IsFreshGuid(first)) << first;
  EXPECT_TRUE(IsFreshGuid(second)) << second;
  EXPECT_NE(first, second);
}

TEST_F(IdentityTest, EachCallReadsAFreshProfile) {
  int calls = 0;
  host.answerWith("Q7Container_BL", "GetUserProfileXml", [&calls](const HostMessage&) {
    ++calls;
    return std::optional<std::string>("<profileData><AccessToken>t" + std::to_string(calls) +
                                      "</AccessToken></profileData>");
  });
  EXPECT_EQ(processor().getAuthTokenInternal(false), "t1");
  EXPECT_EQ(processor().getAuthTokenInternal(true), "bearer t2");
}

}  // namespace
