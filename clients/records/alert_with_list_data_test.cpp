#include "clients/records/alert_with_list_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;
using AlertType = AlertWithListData::AlertType;
using IconType = AlertWithListData::AlertWithListIconType;
using RowIcon = AlertWithListData::AlertTextIcon;
using Row = AlertWithListData::MessageDetails;

Texts RowFields(const Row& row) {
  return {{"heading", row.heading},
          {"subHeading", row.subHeading},
          {"linkText", row.linkText},
          {"context", row.context},
          {"onActionMessage", row.onActionMessage},
          {"iconType", std::to_string(static_cast<int>(row.iconType))}};
}

// Every field as text, rows included, so a mismatch names the field.
Texts Fields(const AlertWithListData& r) {
  Texts fields = {{"type", std::to_string(static_cast<int>(r.type))},
                  {"title", r.title},
                  {"heading", r.heading},
                  {"subHeading", r.subHeading},
                  {"picture", r.picture},
                  {"iconType", std::to_string(static_cast<int>(r.iconType))},
                  {"onActionMessage", r.onActionMessage},
                  {"context", r.context},
                  {"sendViaMainThread", r.sendViaMainThread ? "true" : "false"},
                  {"okText", r.okText},
                  {"cancelText", r.cancelText},
                  {"tertiatyButtonText", r.tertiatyButtonText},
                  {"linkText", r.linkText},
                  {"receiver.id", r.receiver.id},
                  {"receiver.version", r.receiver.version},
                  {"receiver.instanceId", r.receiver.instanceId},
                  {"rows", std::to_string(r.messages.size())}};
  for (const Row& row : r.messages) {
    for (const auto& field : RowFields(row))
      fields.emplace_back("row." + field.first, field.second);
  }
  return fields;
}

Row MakeRow(const std::string& tag, RowIcon icon) {
  Row row;
  row.heading = tag + " heading <h>";
  row.subHeading = tag + " sub & more";
  row.linkText = tag + " link";
  row.context = "<ctx id=\"" + tag + "\"/>";
  row.onActionMessage = "On" + tag;
  row.iconType = icon;
  return row;
}

AlertWithListData FullRecord() {
  AlertWithListData r;
  r.type = AlertType::modal_noTitle_float;
  r.title = "Fonts <missing>";
  r.heading = "Heading";
  r.subHeading = "Sub & heading";
  r.picture = "images/alert.png";
  r.iconType = IconType::App;
  r.onActionMessage = "OnListAlert";
  r.context = "<c/>";
  r.sendViaMainThread = true;
  r.okText = "OK";
  r.cancelText = "Cancel";
  r.tertiatyButtonText = "Later";
  r.linkText = "Learn \"more\"";
  r.receiver.id = "TessalyPanel_BL";
  r.receiver.version = "1.0";
  r.receiver.instanceId = "3";
  r.addMessageDetails(MakeRow("a", RowIcon::warning));
  r.addMessageDetails(MakeRow("b", RowIcon::none));
  return r;
}

TEST(AlertWithListDataTest, DefaultRecordWritesEveryElementInWireOrder) {
  const std::string xml = AlertWithListData().toXmlString();
  EXPECT_EQ(testhost::RootName(xml), "AlertWithList");
  EXPECT_EQ(testhost::ChildTexts(xml), (Texts{{"type", "modal"},
                                              {"title", ""},
                                              {"heading", ""},
                                              {"subHeading", ""},
                                              {"picture", ""},
                                              {"linkText", ""},
                                              {"iconType", "AppsError"},
                                              {"onActionMessage", ""},
                                              {"sendViaMainThread", "false"},
                                              {"context", ""},
                                              {"ActionReceiverClientInfo", ""},
                                              {"okText", ""},
                                              {"cancelText", ""},
                                              {"tertiatyButtonText", ""},
                                              {"messages", ""}}));
  EXPECT_EQ(testhost::ChildTexts(xml, "/AlertWithList/ActionReceiverClientInfo"),
            (Texts{{"id", ""}, {"version", ""}, {"instanceId", ""}}));
  EXPECT_TRUE(testhost::ChildElements(xml, "/AlertWithList/messages").empty());
}

TEST(AlertWithListDataTest, RowsAreWrittenInListOrderWithChildrenInWireOrder) {
  const std::string xml = FullRecord().toXmlString();
  EXPECT_EQ(testhost::ChildTexts(xml, "/AlertWithList/messages"),
            (Texts{{"message", "a heading <h>a sub & morea linkwarning<ctx id=\"a\"/>Ona"},
                   {"message", "b heading <h>b sub & moreb linknone<ctx id=\"b\"/>Onb"}}));
  EXPECT_EQ(testhost::ChildTexts(xml, "/AlertWithList/messages/message[2]"),
            (Texts{{"heading", "b heading <h>"},
                   {"subHeading", "b sub & more"},
                   {"linkText", "b link"},
                   {"iconType", "none"},
                   {"context", "<ctx id=\"b\"/>"},
                   {"onActionMessage", "Onb"}}));
  EXPECT_EQ(testhost::ValueAt(xml, "/AlertWithList/type"), "modal_noTitle_float");
  EXPECT_EQ(testhost::ValueAt(xml, "/AlertWithList/iconType"), "App");
  EXPECT_EQ(testhost::ValueAt(xml, "/AlertWithList/tertiatyButtonText"), "Later");
}

TEST(AlertWithListDataTest, FullRecordRoundTripsWithRowsAndMarkup) {
  const AlertWithListData written = FullRecord();
  EXPECT_EQ(Fields(AlertWithListData(written.toXmlString())), Fields(written));
}

TEST(AlertWithListDataTest, EveryEnumerationValueRoundTrips) {
  const std::vector<std::pair<AlertType, std::string>> types = {
      {AlertType::float_, "float"},
      {AlertType::modal, "modal"},
      {AlertType::modal_noTitle, "modal_noTitle"},
      {AlertType::modal_noTitle_float, "modal_noTitle_float"},
  };
  for (const auto& [type, text] : types) {
    EXPECT_EQ(AlertWithListData::getStringOfAlertType(type), text);
    EXPECT_EQ(AlertWithListData::getAlertTypeFromString(text), type) << text;
  }
  const std::vector<std::pair<IconType, std::string>> icons = {
      {IconType::AppsError, "AppsError"},
      {IconType::FontsError, "FontsError"},
      {IconType::FilesError, "FilesError"},
      {IconType::App, "App"},
  };
  for (const auto& [icon, text] : icons) {
    EXPECT_EQ(AlertWithListData::getStringOfIconType(icon), text);
    EXPECT_EQ(AlertWithListData::getIconTypeFromString(text), icon) << text;
  }
  EXPECT_EQ(static_cast<int>(AlertWithListData::getIconTypeFromString("App")), 4);
  EXPECT_EQ(AlertWithListData::getStringOfIconTextType(RowIcon::none), "none");
  EXPECT_EQ(AlertWithListData::getStringOfIconTextType(RowIcon::warning), "warning");
}

TEST(AlertWithListDataTest, UnknownTextsReadAsDefaults) {
  for (const std::string text : {"Modal", "Float", "", "modal_notitle", "0"}) {
    EXPECT_EQ(AlertWithListData::getAlertTypeFromString(text), AlertType::modal) << text;
  }
  for (const std::string text : {"app", "FontError", "", "3", "APP"}) {
    EXPECT_EQ(AlertWithListData::getIconTypeFromString(text), IconType::AppsError) << text;
  }
  for (const std::string text : {"None", "", "warning", "x"}) {
    EXPECT_EQ(AlertWithListData::getIconTextTypeFromString(text), RowIcon::warning) << text;
  }
  EXPECT_EQ(AlertWithListData::getIconTextTypeFromString("none"), RowIcon::none);
}

TEST(AlertWithListDataTest, ValuesOutsideEnumerationsWriteDefaults) {
  AlertWithListData r;
  r.type = static_cast<AlertType>(9);
  r.iconType = static_cast<IconType>(3);
  Row row;
  row.iconType = static_cast<RowIcon>(5);
  r.addMessageDetails(row);
  const std::string xml = r.toXmlString();
  EXPECT_EQ(testhost::ValueAt(xml, "/AlertWithList/type"), "modal");
  EXPECT_EQ(testhost::ValueAt(xml, "/AlertWithList/iconType"), "AppsError");
  EXPECT_EQ(testhost::ValueAt(xml, "/AlertWithList/messages/message/iconType"), "warning");
}

TEST(AlertWithListDataTest, RowIconReadsNoneOnlyForNoneOrAbsentElement) {
  const std::vector<std::pair<std::string, RowIcon>> cases = {
      {"<iconType>none</iconType>", RowIcon::none},
      {"", RowIcon::none},
      {"<iconType>warning</iconType>", RowIcon::warning},
      {"<iconType></iconType>", RowIcon::warning},
      {"<iconType>None</iconType>", RowIcon::warning},
  };
  for (const auto& [child, expected] : cases) {
    AlertWithListData r("<AlertWithList><messages><message><heading>h</heading>" + child +
                        "</message></messages></AlertWithList>");
    ASSERT_EQ(r.messages.size(), 1u) << child;
    EXPECT_EQ(r.messages[0].iconType, expected) << child;
    EXPECT_EQ(r.messages[0].heading, "h") << child;
  }
}

TEST(AlertWithListDataTest, RowChildrenAreTakenInAnyOrderAndExtrasIgnored) {
  AlertWithListData r(
      "<AlertWithList><messages><message><onActionMessage>On</onActionMessage>"
      "<title>ignored</title><context>c</context><linkText>l</linkText>"
      "<subHeading>s</subHeading><heading>h</heading><heading>second</heading>"
      "<iconType>none</iconType></message></messages></AlertWithList>");
  ASSERT_EQ(r.messages.size(), 1u);
  Row expected;
  expected.heading = "h";
  expected.subHeading = "s";
  expected.linkText = "l";
  expected.context = "c";
  expected.onActionMessage = "On";
  expected.iconType = RowIcon::none;
  EXPECT_EQ(RowFields(r.messages[0]), RowFields(expected));
  EXPECT_EQ(r.title, "");
}

TEST(AlertWithListDataTest, RowsAreReadInDocumentOrder) {
  struct Case {
    std::string messages;
    std::vector<std::string> headings;
  };
  const std::vector<Case> cases = {
      {"<messages><message><heading>1</heading></message><message><heading>2</heading>"
       "</message><message><heading>3</heading></message></messages>",
       {"1", "2", "3"}},
      {"<messages/>", {}},
      {"<messages><row><heading>x</heading></row></messages>", {}},
      {"", {}},
      // Rows nested elsewhere are not the alert's rows.
      {"<other><message><heading>x</heading></message></other>", {}},
  };
  for (const Case& c : cases) {
    AlertWithListData r("<AlertWithList>" + c.messages + "</AlertWithList>");
    std::vector<std::string> headings;
    for (const Row& row : r.messages) headings.push_back(row.heading);
    EXPECT_EQ(headings, c.headings) << c.messages;
  }
}

TEST(AlertWithListDataTest, MissingTypeAndIconGiveModalAndAppsError) {
  AlertWithListData r("<AlertWithList><title>t</title><okText>ok</okText></AlertWithList>");
  AlertWithListData expected;
  expected.title = "t";
  expected.okText = "ok";
  EXPECT_EQ(Fields(r), Fields(expected));
}

TEST(AlertWithListDataTest, SendViaMainThreadIsTrueOnlyForExactTrue) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"true", true},
      {"TRUE", false},
      {"1", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) {
    AlertWithListData r("<AlertWithList><sendViaMainThread>" + text +
                        "</sendViaMainThread></AlertWithList>");
    EXPECT_EQ(r.sendViaMainThread, expected) << text;
  }
}

TEST(AlertWithListDataTest, NonXmlKeepsDefaultsAndNoRows) {
  for (const std::string xml :
       {"", "plain", "<AlertWithList><messages><message></messages></AlertWithList>"}) {
    EXPECT_EQ(Fields(AlertWithListData(xml)), Fields(AlertWithListData())) << xml;
  }
}

TEST(AlertWithListDataTest, OtherRootYieldsOnlyTheReceiver) {
  AlertWithListData r(
      "<AlertData><title>t</title><type>float</type><messages><message><heading>h</heading>"
      "</message></messages><ActionReceiverClientInfo><id>i</id><version>v</version>"
      "<instanceId>n</instanceId></ActionReceiverClientInfo></AlertData>");
  AlertWithListData expected;
  expected.receiver.id = "i";
  expected.receiver.version = "v";
  expected.receiver.instanceId = "n";
  EXPECT_EQ(Fields(r), Fields(expected));
}

TEST(AlertWithListDataTest, AddMessageDetailsAppendsACopy) {
  AlertWithListData r;
  Row row = MakeRow("a", RowIcon::warning);
  r.addMessageDetails(row);
  row.heading = "changed";
  r.addMessageDetails(row);
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0].heading, "a heading <h>");
  EXPECT_EQ(r.messages[1].heading, "changed");
}

}  // namespace
