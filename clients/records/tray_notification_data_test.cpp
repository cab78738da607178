/*
 * Pins the XML form of the tray notification record in both directions: element order and values
 * on writing, fallbacks and defaults on reading. Writing tests compare ordered lists of child
 * names and texts, so a reordered element fails as surely as a wrong value. Reading tests build an
 * expected record and compare it with the parsed one through Fields, since a text list shows which
 * member differs.
 */
#include "clients/records/tray_notification_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;
using IconType = TrayNotificationData::NotificationIconType;

// Every field as text, so a mismatch names the field that differs.
Texts Fields(const TrayNotificationData& r) {
  // The nested receiver is flattened into the same list. A member added to the record has to be
  // added here too, or the comparisons below pass without looking at it.
  return {{"iconType", std::to_string(static_cast<int>(r.iconType))},
          {"message", r.message},
          {"title", r.title},
          {"onActionMessage", r.onActionMessage},
          {"context", r.context},
          {"receiver.id", r.receiver.id},
          {"receiver.version", r.receiver.version},
          {"receiver.instanceId", r.receiver.instanceId},
          {"contextHasLocalizationInfo", r.contextHasLocalizationInfo ? "true" : "false"}};
}

// Gives every field a value other than its default, so a field lost in writing or reading cannot
// pass unnoticed. The message and context hold markup characters on purpose, to exercise escaping.
TrayNotificationData FullRecord() {
  TrayNotificationData r;
  r.iconType = IconType::error;
  r.message = "Download of <asset> failed & stopped";
  r.title = "Tessaly";
  r.onActionMessage = "OnTrayClicked";
  r.context = "<key>IDS_X</key>";
  r.receiver.id = "TessalyPanel_BL";
  r.receiver.version = "1.0";
  r.receiver.instanceId = "9";
  r.contextHasLocalizationInfo = true;
  return r;
}

TEST(TrayNotificationDataTest, DefaultRecordWritesEveryElementInWireOrder) {
  const std::string xml = TrayNotificationData().toXmlString();
  EXPECT_EQ(testhost::RootName(xml), "TrayNotificationData");
  // Empty texts and a false flag still produce their elements; nothing is left out for being at
  // its default.
  EXPECT_EQ(testhost::ChildTexts(xml), (Texts{{"iconType", "info"},
                                              {"title", ""},
                                              {"message", ""},
                                              {"onActionMessage", ""},
                                              {"context", ""},
                                              {"contextHasLocalizationInfo", "false"},
                                              {"ActionReceiverClientInfo", ""}}));
  // The receiver's empty text above would look the same without children, so its own elements are
  // checked separately.
  EXPECT_EQ(testhost::ChildTexts(xml, "/TrayNotificationData/ActionReceiverClientInfo"),
            (Texts{{"id", ""}, {"version", ""}, {"instanceId", ""}}));
}

TEST(TrayNotificationDataTest, FullRecordWritesItsValuesTitleBeforeMessage) {
  // The receiver's entry is the text of its children run together: id TessalyPanel_BL, version 1.0
  // and instanceId 9 give TessalyPanel_BL1.09.
  EXPECT_EQ(testhost::ChildTexts(FullRecord().toXmlString()),
            (Texts{{"iconType", "error"},
                   {"title", "Tessaly"},
                   {"message", "Download of <asset> failed & stopped"},
                   {"onActionMessage", "OnTrayClicked"},
                   {"context", "<key>IDS_X</key>"},
                   {"contextHasLocalizationInfo", "true"},
                   {"ActionReceiverClientInfo", "TessalyPanel_BL1.09"}}));
}

// The context must come back as the literal text <key>IDS_X</key>, not as a child element, and the
// ampersand in the message must survive as well.
TEST(TrayNotificationDataTest, FullRecordRoundTripsWithMarkupInTexts) {
  const TrayNotificationData written = FullRecord();
  EXPECT_EQ(Fields(TrayNotificationData(written.toXmlString())), Fields(written));
}

TEST(TrayNotificationDataTest, EveryIconRoundTrips) {
  for (IconType icon : {IconType::info, IconType::warning, IconType::error, IconType::app}) {
    TrayNotificationData written;
    written.iconType = icon;
    EXPECT_EQ(TrayNotificationData(written.toXmlString()).iconType, icon) << static_cast<int>(icon);
  }
}

// Matching is exact: a change of case, a trailing space or the enumerator's number 2 in place of
// "error" falls back to info.
TEST(TrayNotificationDataTest, IconTextsReadByTableUnknownAsInfo) {
  const std::vector<std::pair<std::string, IconType>> cases = {
      {"info", IconType::info}, {"warning", IconType::warning}, {"error", IconType::error},
      {"app", IconType::app},   {"App", IconType::info},        {"WARNING", IconType::info},
      {"", IconType::info},     {"error ", IconType::info},     {"2", IconType::info},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(TrayNotificationData::getIconTypeFromString(text), expected) << text;
    // The same cases go through a whole document, which also shows that the reader does not trim:
    // "error " with its space still ends as info.
    EXPECT_EQ(TrayNotificationData("<TrayNotificationData><iconType>" + text +
                                   "</iconType></TrayNotificationData>")
                  .iconType,
              expected)
        << text;
  }
}

TEST(TrayNotificationDataTest, ValuesOutsideEnumerationWriteInfo) {
  TrayNotificationData r;
  // One past app, the last enumerator at 3. The cast is well defined because the enumeration has
  // int as its fixed underlying type.
  r.iconType = static_cast<IconType>(4);
  EXPECT_EQ(testhost::ValueAt(r.toXmlString(), "/TrayNotificationData/iconType"), "info");
  EXPECT_EQ(TrayNotificationData::getStringOfIconType(static_cast<IconType>(-3)), "info");
}

// Neither case nor surrounding space is forgiven, and 1 does not count as true; whatever is not
// exactly "true" reads as false.
TEST(TrayNotificationDataTest, LocalizationFlagIsTrueOnlyForExactTrue) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"true", true}, {"TRUE", false}, {"True", false}, {"1", false}, {"", false}, {" true", false},
  };
  for (const auto& [text, expected] : cases) {
    TrayNotificationData r("<TrayNotificationData><contextHasLocalizationInfo>" + text +
                           "</contextHasLocalizationInfo></TrayNotificationData>");
    EXPECT_EQ(r.contextHasLocalizationInfo, expected) << text;
  }
}

TEST(TrayNotificationDataTest, MissingElementsKeepDefaults) {
  // Title comes before iconType, and both are still found, because reading goes by path.
  TrayNotificationData r(
      "<TrayNotificationData><title>t</title><iconType>app</iconType></TrayNotificationData>");
  TrayNotificationData expected;
  expected.title = "t";
  expected.iconType = IconType::app;
  EXPECT_EQ(Fields(r), Fields(expected));
}

TEST(TrayNotificationDataTest, NonXmlKeepsDefaults) {
  // The three texts are an empty one, an element that is never closed and plain text without
  // markup.
  for (const std::string xml : {"", "<TrayNotificationData>", "title=t"}) {
    EXPECT_EQ(Fields(TrayNotificationData(xml)), Fields(TrayNotificationData())) << xml;
  }
}

// Each receiver field takes the first match in the document for itself, not from one chosen
// element. The first receiver has no instanceId, so the result mixes the two: id "first" and
// version "1" from one, instanceId "n" from the other.
TEST(TrayNotificationDataTest, OtherRootKeepsOwnFieldsButTakesFirstReceiver) {
  TrayNotificationData r(
      "<StatusBar><title>t</title><message>m</message><iconType>error</iconType>"
      "<ActionReceiverClientInfo><id>first</id><version>1</version></ActionReceiverClientInfo>"
      "<ActionReceiverClientInfo><id>second</id><version>2</version><instanceId>n</instanceId>"
      "</ActionReceiverClientInfo></StatusBar>");
  TrayNotificationData expected;
  expected.receiver.id = "first";
  expected.receiver.version = "1";
  expected.receiver.instanceId = "n";
  EXPECT_EQ(Fields(r), Fields(expected));
}

}  // namespace
