/*
 * Checks the requests the processor sends to the preference, file sync and analytics services, and
 * what it returns for their answers. A test sets an answer on the fake host, calls a processor
 * method directly, then reads back the message the host recorded. The base fixture starts the
 * library and clears what was sent during start-up, so the counts here cover the test's own sends.
 */
#include <gtest/gtest.h>

#include "clients/analytics_event.h"
#include "panel/panel_test_support.h"

namespace {

using hosting::HostMessage;
using paneltest::ExpectSentByPanel;
using paneltest::PanelTest;
using testhost::ChildTexts;
using Texts = std::vector<std::pair<std::string, std::string>>;

class PanelServicesTest : public PanelTest {
 protected:
  // The reference points at lastSent, so the next call overwrites what an earlier reference shows;
  // a test that needs a message beyond that copies it. A wrong count fails the test without ending
  // it, and with no message at all an empty one comes back, so the checks that follow have
  // something to read.
  const HostMessage& onlyMessageTo(const std::string& target) {
    static const HostMessage kNone;
    const std::vector<HostMessage> sent = host.messagesTo(target);
    EXPECT_EQ(sent.size(), 1u) << target;
    lastSent = sent.empty() ? kNone : sent[0];
    return lastSent;
  }
  HostMessage lastSent;
};

TEST_F(PanelServicesTest, GetPreferenceSendsFourChildrenAndReturnsTheBareReply) {
  host.answer("Q7Prefs_CoreExt", "GetValue", "true");
  EXPECT_EQ(
      processor().getPreference("com.pelmora.qir.tessaly", "anyAssetDownloadedYet", "false", false),
      "true");
  const HostMessage& m = onlyMessageTo("Q7Prefs_CoreExt");
  ExpectSentByPanel(m, "Q7Prefs_CoreExt", "GetValue", false);
  EXPECT_EQ(testhost::RootName(m.xmlData), "q7prefs");
  EXPECT_EQ(ChildTexts(m.xmlData), (Texts{{"appID", "com.pelmora.qir.tessaly"},
                                          {"key", "anyAssetDownloadedYet"},
                                          {"default", "false"},
                                          {"encrypted", "false"}}));
}

TEST_F(PanelServicesTest, GetPreferenceWithGlobalAddsItLastAndPassesWrappedRepliesOn) {
  host.answer("Q7Prefs_CoreExt", "GetValue", "<value>true</value>");
  // The reply is handed back with its markup; the processor does not unwrap it.
  EXPECT_EQ(processor().getPreference("app", "k", "d", true), "<value>true</value>");
  EXPECT_EQ(ChildTexts(onlyMessageTo("Q7Prefs_CoreExt").xmlData), (Texts{{"appID", "app"},
                                                                         {"key", "k"},
                                                                         {"default", "d"},
                                                                         {"encrypted", "false"},
                                                                         {"global", "true"}}));
}

TEST_F(PanelServicesTest, SetPreferencePutsPersistBeforeGlobal) {
  // persist is written for both of its values, while global is written only when true: {false,
  // false} ends in persist alone, {true, true} in persist and then global.
  struct Case {
    bool global;
    bool persist;
    Texts tail;
  } cases[] = {
      {false, true, {{"persist", "true"}}},
      {false, false, {{"persist", "false"}}},
      {true, true, {{"persist", "true"}, {"global", "true"}}},
  };
  for (const Case& c : cases) {
    // Without this, the second round would find two messages and fail the count in onlyMessageTo.
    host.clearMessages();
    EXPECT_TRUE(processor().setPreference("com.pelmora.qir.tessaly", "moodshelfOneUpShown", "true",
                                          c.global, c.persist));
    const HostMessage& m = onlyMessageTo("Q7Prefs_CoreExt");
    EXPECT_EQ(m.message, "SetValue");
    Texts expected = {{"appID", "com.pelmora.qir.tessaly"},
                      {"key", "moodshelfOneUpShown"},
                      {"value", "true"},
                      {"encrypted", "false"}};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(ChildTexts(m.xmlData), expected) << c.global << c.persist;
  }
}

TEST_F(PanelServicesTest, FileSyncRequestsCarryTheActiveCloud) {
  EXPECT_TRUE(processor().turnFileSyncOn());
  const HostMessage on = onlyMessageTo("FilesPanel_BL");
  ExpectSentByPanel(on, "FilesPanel_BL", "TurnFileSyncOn", false);
  EXPECT_EQ(testhost::RootName(on.xmlData), "filePrefs");
  EXPECT_EQ(ChildTexts(on.xmlData),
            (Texts{{"fileSync", "ON"}, {"source", "Tessaly"}, {"cloudId", ""}}));

  host.clearMessages();
  // Markup characters in the id must survive the trip: they are escaped in the payload, and
  // reading the child gives the same text back.
  processor().activeCloudId = "cloud & <7>";
  host.answer("FilesPanel_BL", "GetFileSyncPref",
              "<filePrefs><fileSync>off</fileSync></filePrefs>");
  EXPECT_EQ(processor().getFileSyncPref(), "<filePrefs><fileSync>off</fileSync></filePrefs>");
  const HostMessage pref = onlyMessageTo("FilesPanel_BL");
  EXPECT_EQ(pref.message, "GetFileSyncPref");
  EXPECT_EQ(testhost::RootName(pref.xmlData), "request");
  EXPECT_EQ(ChildTexts(pref.xmlData), (Texts{{"cloudId", "cloud & <7>"}}));
}

// A request that would go out with a field missing is not sent at all.
TEST_F(PanelServicesTest, RequestsWithATextXmlCannotHoldAreNotSent) {
  // The last byte opens a multi-byte UTF-8 sequence that never continues, so the text is
  // malformed.
  const std::string bad = "caf\xE9";
  // The three peers have non-empty answers ready, so an empty result below cannot be put down to a
  // peer that had nothing to say.
  host.answer("Q7Prefs_CoreExt", "", "Success");
  host.answer("FilesPanel_BL", "", "<filePrefs><fileSync>on</fileSync></filePrefs>");
  host.answer("Analytics_CoreExt", "", "whatever");
  EXPECT_EQ(processor().getPreference("com.pelmora.qir.tessaly", bad, "0", false), "");
  EXPECT_FALSE(processor().setPreference("com.pelmora.qir.tessaly", "k", bad, false, true));
  processor().activeCloudId = bad;
  EXPECT_FALSE(processor().turnFileSyncOn());
  EXPECT_EQ(processor().getFileSyncPref(), "");
  Analytics::VXREvent event;
  event.eventCode = "XELT_ASSETS_TESSALY_SEARCH_CLICK";
  // 0xC0 can never begin a valid UTF-8 sequence. The event code is well formed, so this attribute
  // alone holds the event back.
  event.addEventAttribute("XELT_ASSETS_TESSALY_SEARCH_CLICK_PVALUE", "\xC0\xAF");
  EXPECT_EQ(processor().sendAnalytics(event), "");
  // The record is not cleared between the calls, so this one check covers all five of them.
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(PanelServicesTest, AnalyticsGoAsynchronouslyToTheExtension) {
  host.answer("Analytics_CoreExt", "xelt.analytics.vxr.sendEvent", "whatever");
  // An event with neither code nor attributes is sent all the same.
  Analytics::VXREvent event;
  EXPECT_EQ(processor().sendAnalytics(event), "whatever");
  const HostMessage& m = onlyMessageTo("Analytics_CoreExt");
  ExpectSentByPanel(m, "Analytics_CoreExt", "xelt.analytics.vxr.sendEvent", true);
  EXPECT_EQ(testhost::RootName(m.xmlData), "event");
}

}  // namespace
