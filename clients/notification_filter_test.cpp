/*
 * Runs the filter against a fake host and checks both the verdict and the preference request
 * behind it. The fixture registers the host's table with a gateway; a test then prepares the
 * host's reply, asks the filter about a name and inspects the recorded messages. A hidden
 * notification can come from a name missing in the table or from a reply other than "1", and the
 * message count tells these two apart. The last test leaves the fixture out to use a gateway with
 * no host registered.
 */
#include "clients/notification_filter.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clients/prefs_test_support.h"
#include "testing/fake_host.h"
#include "testing/xml_children.h"

namespace {

using prefstest::ExpectPrefsRequest;
using prefstest::PanelInfo;
using testhost::FakeHost;
using Children = std::vector<std::pair<std::string, std::string>>;

class NotificationsFilterTest : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so no test runs against a gateway that refused the
  // host.
  void SetUp() override { ASSERT_TRUE(gateway.registerHost(host.table())); }

  FakeHost host;
  ExternalGatewayBase gateway;
  // A member rather than a temporary because the filter keeps its address; it is not const so that
  // a test can edit it while a filter is alive.
  std::map<std::string, std::string> keys = {{"syncDone", "notify.syncDone"},
                                             {"quotaLow", "notify.quotaLow"}};
};

TEST_F(NotificationsFilterTest, ShowsOnlyWhenThePreferenceIsExactlyOne) {
  struct Case {
    std::optional<std::string> reply;  // nullopt: the host answers with a null pointer
    bool shown;
  };
  // The padded replies " 1" and "1 " show that nothing is trimmed, and "true" that no other
  // spelling of yes counts. The null reply reaches the filter as empty text.
  const std::vector<Case> cases = {
      {"1", true},   {"0", false},  {"true", false},     {"", false},
      {" 1", false}, {"1 ", false}, {"<error/>", false}, {std::nullopt, false},
  };
  const PrefsManagerClientInfo info = PanelInfo();
  // One filter serves the whole loop, so an answer remembered from the first reply "1" would fail
  // at the next one, "0".
  NotificationsFilter filter(keys, &gateway, info);
  for (const Case& c : cases) {
    const std::string label = c.reply.value_or("<null>");
    if (c.reply) {
      host.answer(info.targetID, "GetValue", *c.reply);
    } else {
      host.answerNull(info.targetID, "GetValue");
    }
    // Without this the second question would find two messages and the count below would fail.
    host.clearMessages();
    EXPECT_EQ(filter.canShowNotification("quotaLow"), c.shown) << label;
    ASSERT_EQ(host.messages().size(), 1u) << label;
    ExpectPrefsRequest(host.messages()[0], info, "GetValue");
    EXPECT_EQ(testhost::ChildTexts(host.messages()[0].xmlData),
              (Children{{"appID", info.appID},
                        {"key", "notify.quotaLow"},
                        {"default", "1"},
                        {"encrypted", "false"}}))
        << label;
  }
}

TEST_F(NotificationsFilterTest, UnmappedNamesAreHiddenWithoutARequest) {
  // The host would say "1" if asked, so a false below has to come from the table lookup.
  host.answer("Q7Prefs_CoreExt", "GetValue", "1");
  NotificationsFilter filter(keys, &gateway, PanelInfo());
  // "syncdone" differs from a mapped name in case alone, and "notify.syncDone" is a preference
  // key, not a name.
  for (const char* name : {"", "syncdone", "notify.syncDone", "unknown"}) {
    EXPECT_FALSE(filter.canShowNotification(name)) << name;
  }
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(NotificationsFilterTest, AsksWithTheIdentityItWasGiven) {
  PrefsManagerClientInfo own = PanelInfo(true);
  own.sourceID = "Notifier_BL";
  own.sourceVersion = "9.9";
  own.sourceInstanceID = "n-1";
  own.targetID = "OtherPrefs_CoreExt";
  own.targetVersion = "2.0";
  own.appID = "com.pelmora.qir.tessaly";
  host.answer(own.targetID, "GetValue", "1");
  // A second client with another identity shares the gateway; the filter's request must still
  // carry `own`.
  PrefsManagerWrapper other(&gateway, PanelInfo());
  NotificationsFilter filter(keys, &gateway, own);
  EXPECT_TRUE(filter.canShowNotification("syncDone"));
  ASSERT_EQ(host.messages().size(), 1u);
  ExpectPrefsRequest(host.messages()[0], own, "GetValue");
  EXPECT_EQ(testhost::ChildTexts(host.messages()[0].xmlData), (Children{{"appID", own.appID},
                                                                        {"key", "notify.syncDone"},
                                                                        {"default", "1"},
                                                                        {"encrypted", "true"}}));
}

TEST_F(NotificationsFilterTest, ReadsTheCallersTableAtEachQuestion) {
  host.answer("Q7Prefs_CoreExt", "GetValue", "1");
  NotificationsFilter filter(keys, &gateway, PanelInfo());
  // Asked before the entry exists, so this question adds no message to the count below.
  EXPECT_FALSE(filter.canShowNotification("cloudFull"));
  // Edits made after construction take effect because the filter looks into this same map at each
  // question.
  keys["cloudFull"] = "notify.cloudFull";
  keys.erase("syncDone");
  EXPECT_TRUE(filter.canShowNotification("cloudFull"));
  EXPECT_FALSE(filter.canShowNotification("syncDone"));
  // Three questions, one request: only the name mapped at the moment of asking reached the host.
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(testhost::ValueAt(host.messages()[0].xmlData, "/q7prefs/key"), "notify.cloudFull");
}

TEST(NotificationsFilterNoHostTest, WithoutAnAnswerNothingIsShown) {
  const std::map<std::string, std::string> keys = {{"syncDone", "notify.syncDone"}};
  // With no host the reply is empty. The default "1" does not help, since it is merely sent along
  // and is never filled in on this side.
  ExternalGatewayBase unregistered;
  NotificationsFilter filter(keys, &unregistered, PanelInfo());
  EXPECT_FALSE(filter.canShowNotification("syncDone"));
}

}  // namespace
