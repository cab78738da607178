#include "clients/records/alert_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;
using IconType = AlertData::AlertIconType;
using Scrim = AlertData::ScrimType;

// Every field as text, so a mismatch names the field that differs.
Texts Fields(const AlertData& r) {
  return {{"visibilityState", std::to_string(static_cast<int>(r.visibilityState))},
          {"showIcon", r.showIcon ? "true" : "false"},
          {"iconType", std::to_string(static_cast<int>(r.iconType))},
          {"titleText", r.titleText},
          {"alertText", r.alertText},
          {"isModal", r.isModal ? "true" : "false"},
          {"onActionMessage", r.onActionMessage},
          {"context", r.context},
          {"okText", r.okText},
          {"cancelText", r.cancelText},
          {"receiver.id", r.receiver.id},
          {"receiver.version", r.receiver.version},
          {"receiver.instanceId", r.receiver.instanceId}};
}

AlertData FullRecord() {
  AlertData r;
  r.visibilityState = Scrim::signin;
  r.showIcon = true;
  r.iconType = IconType::warn;
  r.titleText = "No <network>";
  r.alertText = "Check & retry \"soon\"";
  r.isModal = true;
  r.onActionMessage = "OnAlertAction";
  r.context = "<ctx/>";
  r.okText = "Retry";
  r.cancelText = "Work offline";
  r.receiver.id = "TessalyPanel_BL";
  r.receiver.version = "1.0";
  r.receiver.instanceId = "5";
  return r;
}

const std::vector<std::pair<Scrim, std::string>> kScrims = {
    {Scrim::modal, "modal"},
    {Scrim::hide_modal, "hide_modal"},
    {Scrim::hide_no_network, "hide_no_network"},
    {Scrim::no_network, "no_network"},
    {Scrim::signin, "signin"},
    {Scrim::generic, "generic"},
    {Scrim::no_network_retryafter, "no_network_retryafter"},
};

TEST(AlertDataTest, DefaultRecordWritesEveryElementInWireOrder) {
  const std::string xml = AlertData().toXmlString();
  EXPECT_EQ(testhost::RootName(xml), "AlertData");
  EXPECT_EQ(testhost::ChildTexts(xml), (Texts{{"showIcon", "false"},
                                              {"iconType", "panel"},
                                              {"titleText", ""},
                                              {"alertText", ""},
                                              {"isModal", "false"},
                                              {"onActionMessage", ""},
                                              {"context", ""},
                                              {"okText", ""},
                                              {"cancelText", ""},
                                              {"visibilityState", "no_network"},
                                              {"ActionReceiverClientInfo", ""}}));
  EXPECT_EQ(testhost::ChildTexts(xml, "/AlertData/ActionReceiverClientInfo"),
            (Texts{{"id", ""}, {"version", ""}, {"instanceId", ""}}));
}

TEST(AlertDataTest, FullRecordWritesItsValues) {
  EXPECT_EQ(testhost::ChildTexts(FullRecord().toXmlString()),
            (Texts{{"showIcon", "true"},
                   {"iconType", "warn"},
                   {"titleText", "No <network>"},
                   {"alertText", "Check & retry \"soon\""},
                   {"isModal", "true"},
                   {"onActionMessage", "OnAlertAction"},
                   {"context", "<ctx/>"},
                   {"okText", "Retry"},
                   {"cancelText", "Work offline"},
                   {"visibilityState", "signin"},
                   {"ActionReceiverClientInfo", "TessalyPanel_BL1.05"}}));
}

TEST(AlertDataTest, FullRecordRoundTripsWithMarkupInTexts) {
  const AlertData written = FullRecord();
  EXPECT_EQ(Fields(AlertData(written.toXmlString())), Fields(written));
}

TEST(AlertDataTest, EveryScrimAndIconRoundTripsThroughItsText) {
  for (const auto& [scrim, text] : kScrims) {
    AlertData written;
    written.visibilityState = scrim;
    const std::string xml = written.toXmlString();
    EXPECT_EQ(testhost::ValueAt(xml, "/AlertData/visibilityState"), text) << text;
    EXPECT_EQ(AlertData(xml).visibilityState, scrim) << text;
  }
  for (IconType icon : {IconType::warn, IconType::panel}) {
    AlertData written;
    written.iconType = icon;
    EXPECT_EQ(AlertData(written.toXmlString()).iconType, icon) << static_cast<int>(icon);
  }
}

TEST(AlertDataTest, UnknownTextsReadAsPanelAndNoNetwork) {
  for (const std::string text : {"Warn", "WARN", "warn ", "", "0", "panel", "modal"}) {
    EXPECT_EQ(AlertData::getAlertIconTypeFromString(text), IconType::panel) << text;
  }
  EXPECT_EQ(AlertData::getAlertIconTypeFromString("warn"), IconType::warn);
  for (const std::string text : {"Modal", "no_network", "", "signIn", "3", "hide-modal"}) {
    EXPECT_EQ(AlertData::getScrimTypeFromString(text), Scrim::no_network) << text;
    EXPECT_EQ(AlertData("<AlertData><visibilityState>" + text + "</visibilityState></AlertData>")
                  .visibilityState,
              Scrim::no_network)
        << text;
  }
  EXPECT_EQ(AlertData("<AlertData><iconType>Warn</iconType></AlertData>").iconType,
            IconType::panel);
}

TEST(AlertDataTest, ValuesOutsideEnumerationsWriteDefaults) {
  AlertData r;
  r.visibilityState = static_cast<Scrim>(7);
  r.iconType = static_cast<IconType>(2);
  const std::string xml = r.toXmlString();
  EXPECT_EQ(testhost::ValueAt(xml, "/AlertData/visibilityState"), "no_network");
  EXPECT_EQ(testhost::ValueAt(xml, "/AlertData/iconType"), "panel");
  EXPECT_EQ(AlertData::getStringOfScrimType(static_cast<Scrim>(-1)), "no_network");
  EXPECT_EQ(AlertData::getStringOfAlertIconType(static_cast<IconType>(-1)), "panel");
}

TEST(AlertDataTest, BooleansAreTrueOnlyForExactTrue) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"true", true}, {"True", false}, {"1", false}, {"", false}, {"yes", false},
  };
  for (const auto& [text, expected] : cases) {
    AlertData r("<AlertData><showIcon>" + text + "</showIcon><isModal>" + text +
                "</isModal></AlertData>");
    EXPECT_EQ(r.showIcon, expected) << text;
    EXPECT_EQ(r.isModal, expected) << text;
  }
}

TEST(AlertDataTest, ShowIconAloneLeavesOtherFieldsAtDefaults) {
  AlertData expected;
  expected.showIcon = true;
  EXPECT_EQ(Fields(AlertData("<AlertData><showIcon>true</showIcon></AlertData>")),
            Fields(expected));
}

TEST(AlertDataTest, TitleIsReadFromRootChild) {
  EXPECT_EQ(AlertData("<AlertData><titleText>T</titleText></AlertData>").titleText, "T");
  EXPECT_EQ(AlertData("<AlertData><x><titleText>T</titleText></x></AlertData>").titleText, "");
}

TEST(AlertDataTest, NonXmlKeepsDefaults) {
  for (const std::string xml : {"", "no markup", "<AlertData><showIcon>true</AlertData>"}) {
    EXPECT_EQ(Fields(AlertData(xml)), Fields(AlertData())) << xml;
  }
}

TEST(AlertDataTest, OtherRootYieldsOnlyTheReceiver) {
  AlertData r(
      "<Alert><showIcon>true</showIcon><titleText>t</titleText><visibilityState>modal"
      "</visibilityState><inner><ActionReceiverClientInfo><id>i</id><version>v</version>"
      "<instanceId>n</instanceId></ActionReceiverClientInfo></inner></Alert>");
  AlertData expected;
  expected.receiver.id = "i";
  expected.receiver.version = "v";
  expected.receiver.instanceId = "n";
  EXPECT_EQ(Fields(r), Fields(expected));
}

}  // namespace
