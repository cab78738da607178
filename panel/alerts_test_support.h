// Test support for the alert, link and status-bar handlers: a started panel
// whose dictionary and local configuration the test chooses, and a compact
// view of what the host received.
#ifndef TESSALY_PANEL_ALERTS_TEST_SUPPORT_H_
#define TESSALY_PANEL_ALERTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "panel/download_test_support.h"
#include "panel/localization_table.h"
#include "panel/panel_test_support.h"
#include "panel/panel_xml.h"

namespace alertstest {

using downloadtest::Line;
using downloadtest::Panel;
using downloadtest::XmlQueryMiss;
using Strings = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kKeyPrefix = TessalyUtils::kLocalizationKeyPrefix;

inline Line PanelWarn(const std::string& address) {
  return Panel(20, "Not opening a link that is not an http or https address: " + address);
}

// A message as "target message detail": the full key a localization request
// asks for, the address a jump-URL command opens.
inline std::string Describe(const hosting::HostMessage& m) {
  std::string text = m.targetID + " " + m.message;
  if (m.message == "LocalizeData") {
    text += " " + testhost::ValueAt(m.xmlData, "/localize/localizeData/data");
  }
  if (m.message == "LaunchQDMJumpURL") text += " " + m.xmlData;
  return text;
}

inline std::string Localized(const std::string& resource) {
  return "LocManager_CoreExt LocalizeData " + std::string(kKeyPrefix) + resource;
}
inline std::string Opened(const std::string& address) {
  return "Q7Container_BL LaunchQDMJumpURL " + address;
}

class AlertsTest : public paneltest::PanelTest {
 protected:
  void prepareHost() override {
    if (localConfig.empty()) return;
    folder = paneltest::ServeLocalConfig(host, localConfig);
    ASSERT_FALSE(folder.empty());
  }

  void SetUp() override {
    PanelTest::SetUp();
    host.answerWith("LocManager_CoreExt", "LocalizeData", [this](const hosting::HostMessage& m) {
      const auto found =
          dictionary.find(testhost::ValueAt(m.xmlData, "/localize/localizeData/data"));
      if (found == dictionary.end()) return std::optional<std::string>();
      std::string answer;
      TessalyUtils::BuildRequestXml("<localizedData/>", {{"data", found->second}}, answer);
      return std::optional<std::string>(answer);
    });
  }

  void TearDown() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  Strings road() const { return PanelTest::road(Describe); }

  // Full localization key to the text the host's dictionary gives for it;
  // keys not here get no answer.
  std::map<std::string, std::string> dictionary;
  // The local configuration file the preferences service points at; none
  // when empty. Set it in the constructor of a derived fixture.
  std::string localConfig;
  std::string folder;
};

}  // namespace alertstest

#endif  // TESSALY_PANEL_ALERTS_TEST_SUPPORT_H_
