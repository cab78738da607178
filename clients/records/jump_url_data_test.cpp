#include "clients/records/jump_url_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/recording_logger.h"
#include "testing/xml_children.h"

namespace {

using Children = std::vector<std::pair<std::string, std::string>>;

TEST(JumpUrlDataTest, DefaultRecordWritesSevenEmptyChildrenInOrder) {
  const std::string xml = serializeJumpUrlData(QDMJumpUrlData());
  EXPECT_EQ(testhost::RootName(xml), "JumpUrlData");
  EXPECT_EQ(testhost::ChildTexts(xml), (Children{{"clientId", ""},
                                                 {"redirectURI", ""},
                                                 {"scope", ""},
                                                 {"responseType", ""},
                                                 {"proxyUserName", ""},
                                                 {"proxyPassword", ""},
                                                 {"errorHandlingEnabled", ""}}));
}

TEST(JumpUrlDataTest, EveryFieldIsWrittenAsGivenWithoutLogging) {
  testhost::GlobalLogCapture capture;
  QDMJumpUrlData data;
  data.clientId = "tessaly_panel";
  data.redirectURI = "https://example.test/back?a=1&b=<2>";
  data.scope = "openid,profile";
  data.responseType = "code";
  data.proxyUserName = "j\xC3\xBCrgen";
  data.proxyPassword = "p&ss<w>rd\"]]>";
  data.errorHandlingEnabled = "maybe";
  const std::string xml = serializeJumpUrlData(data);
  EXPECT_EQ(testhost::ChildTexts(xml), (Children{{"clientId", data.clientId},
                                                 {"redirectURI", data.redirectURI},
                                                 {"scope", data.scope},
                                                 {"responseType", data.responseType},
                                                 {"proxyUserName", data.proxyUserName},
                                                 {"proxyPassword", data.proxyPassword},
                                                 {"errorHandlingEnabled", "maybe"}}));
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
