// Test support for the download road: a started panel whose peers answer as on
// a normal day, and compact views of what the host received.
#ifndef TESSALY_PANEL_DOWNLOAD_TEST_SUPPORT_H_
#define TESSALY_PANEL_DOWNLOAD_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "panel/panel_test_support.h"

namespace downloadtest {

using Processor = TessalyAppBLMessageProcessor;
using Pairs = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char kProfile[] =
    "<userProfile><profileData><UserGuid>G-1</UserGuid><AccessToken>tok-123</AccessToken>"
    "</profileData></userProfile>";
inline constexpr const char kStartReply[] = "<started/>";
inline constexpr const char kMoodshelfReply[] = "<moodshelf-started/>";

inline std::string FileSyncReply(const std::string& state) {
  return "<filePrefs><fileSync>" + state + "</fileSync></filePrefs>";
}

// A "WillStartDownload" payload with every field present.
inline std::string DownloadRequest(const std::string& assetId = "A1",
                                   const std::string& isDownloadOnly = "false",
                                   const std::string& isCopyOnly = "true",
                                   const std::string& category = "icons") {
  return "<xmldata><action>download_button</action><assetId>" + assetId +
         "</assetId><sort>popular</sort><category>" + category +
         "</category><oneUpView>true</oneUpView><isCopyOnly>" + isCopyOnly +
         "</isCopyOnly><isDownloadOnly>" + isDownloadOnly + "</isDownloadOnly></xmldata>";
}

inline std::string DialogAnswer(const std::string& answer) {
  return "<data><ContinueDownload>" + answer + "</ContinueDownload></data>";
}

using paneltest::Line;
using paneltest::Lines;
using paneltest::Panel;
using paneltest::XmlQueryMiss;

// One message as "target message", with the preference key of a "SetValue"
// and the event code of an analytics event, so a whole road reads as a list.
inline std::string Describe(const hosting::HostMessage& m) {
  std::string text = m.targetID + " " + m.message;
  if (m.message == "SetValue") text += " " + testhost::ValueAt(m.xmlData, "/q7prefs/key");
  if (m.targetID == "Analytics_CoreExt") {
    text += " " + testhost::ValueAt(m.xmlData, "/event/eventCode");
  }
  return text;
}

// An analytics event as the extension received it: the code and the
// parameters (name, value) in order. Fails the test when the event carries
// other fields than the code and the parameter list.
struct Event {
  std::string code;
  Pairs params;
};
inline Event ReadEvent(const hosting::HostMessage& m) {
  paneltest::ExpectSentByPanel(m, "Analytics_CoreExt", "xelt.analytics.vxr.sendEvent", true);
  EXPECT_EQ(testhost::RootName(m.xmlData), "event");
  std::vector<std::string> names;
  for (const testhost::XmlElement& e : testhost::ChildElements(m.xmlData)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"eventCode", "eventParamData"})) << m.xmlData;
  Event event{testhost::ValueAt(m.xmlData, "/event/eventCode"), {}};
  for (const testhost::XmlElement& p :
       testhost::ChildElements(m.xmlData, "/event/eventParamData")) {
    EXPECT_EQ(p.name, "eventParam");
    EXPECT_EQ(p.attributes.size(), 1u);
    event.params.emplace_back(p.attributes.empty() ? "" : p.attributes[0].second, p.text);
  }
  return event;
}

inline Pairs SetValueRequest(const std::string& key) {
  return {{"appID", "com.pelmora.qir.tessaly"},
          {"key", key},
          {"value", "true"},
          {"encrypted", "false"},
          {"persist", "true"}};
}

// The panel started, with an access token in the profile, file sync on, the
// quota not reached and a UI applet that answers.
class DownloadRoadTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    host.answer("Q7Container_BL", "GetUserProfileXml", kProfile);
    host.answer("FilesPanel_BL", "GetFileSyncPref", FileSyncReply("on"));
    host.answer("FilesPanel_BL", "TurnFileSyncOn", "Success");
    host.answer("Q7Prefs_CoreExt", "SetValue", "Success");
    host.answer("TessalyPanel_UI", "", "<ok/>");
    host.answer("TessalyPanel_UI", "StartDownload", kStartReply);
    host.answer("TessalyPanel_UI", "StartMoodshelfDownload", kMoodshelfReply);
  }

  std::vector<std::string> road() const { return PanelTest::road(Describe); }
};

}  // namespace downloadtest

#endif  // TESSALY_PANEL_DOWNLOAD_TEST_SUPPORT_H_
