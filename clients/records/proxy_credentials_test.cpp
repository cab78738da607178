#include "clients/records/proxy_credentials.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/recording_logger.h"

namespace {

struct Case {
  std::string reply;
  bool result;
  std::string userName;
  std::string password;
};

TEST(ProxyCredentialsTest, ReadsThePresentElementsAndKeepsTheOthers) {
  const std::vector<Case> cases = {
      {"<proxy-preferences><proxy-user>ann</proxy-user>"
       "<proxy-password>s3cr&amp;t&lt;</proxy-password><other>x</other></proxy-preferences>",
       true, "ann", "s3cr&t<"},
      {"<proxy-preferences><proxy-user>ann</proxy-user></proxy-preferences>", true, "ann",
       "old-pass"},
      {"<proxy-preferences><proxy-password/></proxy-preferences>", true, "old-user", ""},
      {"<proxy-preferences/>", true, "old-user", "old-pass"},
      {"<settings><proxy-user>ann</proxy-user></settings>", true, "old-user", "old-pass"},
      {"", false, "old-user", "old-pass"},
      {"proxy-user=ann", false, "old-user", "old-pass"},
      {"<proxy-preferences><proxy-user>ann</proxy-user>", false, "old-user", "old-pass"},
  };
  for (const Case& c : cases) {
    ProxyCredentials out{"old-user", "old-pass"};
    EXPECT_EQ(parseProxyCredentials(out, c.reply), c.result) << c.reply;
    EXPECT_EQ(out.userName, c.userName) << c.reply;
    EXPECT_EQ(out.password, c.password) << c.reply;
  }
}

TEST(ProxyCredentialsTest, NoLogLineQuotesThePassword) {
  const std::vector<std::string> replies = {
      // A malformed reply whose parse error would otherwise name the entity.
      "<proxy-preferences><proxy-password>&hunter2;</proxy-password></proxy-preferences>",
      "<proxy-preferences><proxy-password>hunter2</proxy-pass></proxy-preferences>",
      "<proxy-preferences><proxy-password>hunter2</proxy-password></proxy-preferences>",
  };
  for (const std::string& reply : replies) {
    testhost::GlobalLogCapture capture;
    ProxyCredentials out;
    parseProxyCredentials(out, reply);
    for (const std::string& line : capture.messages()) {
      EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
  }
}

TEST(ProxyCredentialsTest, MissingElementsAreStillReportedByQuery) {
  testhost::GlobalLogCapture capture;
  ProxyCredentials out;
  EXPECT_TRUE(parseProxyCredentials(out, "<proxy-preferences/>"));
  ASSERT_EQ(capture.messages().size(), 2u);
  EXPECT_NE(capture.messages()[0].find("/proxy-preferences/proxy-user"), std::string::npos);
  EXPECT_NE(capture.messages()[1].find("/proxy-preferences/proxy-password"), std::string::npos);
}

}  // namespace
