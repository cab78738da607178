#include "clients/records/status_bar_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;
using ImageType = StatusBarData::ImageType;
using ActionType = StatusBarData::ActionType;

// Every field as text, so a mismatch names the field that differs.
Texts Fields(const StatusBarData& r) {
  return {{"imageType", std::to_string(static_cast<int>(r.imageType))},
          {"message", r.message},
          {"progress", r.progress},
          {"actionType", std::to_string(static_cast<int>(r.actionType))},
          {"actionText", r.actionText},
          {"receiver.id", r.receiver.id},
          {"receiver.version", r.receiver.version},
          {"receiver.instanceId", r.receiver.instanceId},
          {"onActionMessage", r.onActionMessage},
          {"context", r.context}};
}

StatusBarData FullRecord() {
  StatusBarData r;
  r.imageType = ImageType::spinner;
  r.message = "Syncing <b>3</b> & more";
  r.progress = "42%";
  r.actionType = ActionType::text;
  r.actionText = "Details \"now\"";
  r.receiver.id = "TessalyPanel_BL";
  r.receiver.version = "1.0";
  r.receiver.instanceId = "inst-1";
  r.onActionMessage = "OnStatusBarAction";
  r.context = "<ctx a='1'/>";
  return r;
}

TEST(StatusBarDataTest, DefaultRecordWritesEveryElementInWireOrder) {
  const std::string xml = StatusBarData().toXmlString();
  EXPECT_EQ(testhost::RootName(xml), "StatusBar");
  EXPECT_EQ(testhost::ChildTexts(xml), (Texts{{"message", ""},
                                              {"progress", ""},
                                              {"actionText", ""},
                                              {"imageType", "none"},
                                              {"actionType", "none"},
                                              {"onActionMessage", ""},
                                              {"context", ""},
                                              {"ActionReceiverClientInfo", ""}}));
  EXPECT_EQ(testhost::ChildTexts(xml, "/StatusBar/ActionReceiverClientInfo"),
            (Texts{{"id", ""}, {"version", ""}, {"instanceId", ""}}));
}

TEST(StatusBarDataTest, FullRecordWritesItsValues) {
  const std::string xml = FullRecord().toXmlString();
  EXPECT_EQ(testhost::ChildTexts(xml),
            (Texts{{"message", "Syncing <b>3</b> & more"},
                   {"progress", "42%"},
                   {"actionText", "Details \"now\""},
                   {"imageType", "spinner"},
                   {"actionType", "text"},
                   {"onActionMessage", "OnStatusBarAction"},
                   {"context", "<ctx a='1'/>"},
                   {"ActionReceiverClientInfo", "TessalyPanel_BL1.0inst-1"}}));
}

TEST(StatusBarDataTest, FullRecordRoundTripsWithMarkupInTexts) {
  const StatusBarData written = FullRecord();
  EXPECT_EQ(Fields(StatusBarData(written.toXmlString())), Fields(written));
}

TEST(StatusBarDataTest, EveryEnumerationValueRoundTrips) {
  for (ImageType image : {ImageType::none, ImageType::spinner, ImageType::pause}) {
    for (ActionType action :
         {ActionType::none, ActionType::pause, ActionType::resume, ActionType::text}) {
      StatusBarData written;
      written.imageType = image;
      written.actionType = action;
      StatusBarData read(written.toXmlString());
      EXPECT_EQ(read.imageType, image) << static_cast<int>(image);
      EXPECT_EQ(read.actionType, action) << static_cast<int>(action);
    }
  }
}

TEST(StatusBarDataTest, TextsReadByTableUnknownAsNone) {
  const std::vector<std::pair<std::string, ImageType>> images = {
      {"none", ImageType::none},   {"spinner", ImageType::spinner}, {"pause", ImageType::pause},
      {"Pause", ImageType::none},  {" pause", ImageType::none},     {"", ImageType::none},
      {"resume", ImageType::none}, {"1", ImageType::none},
  };
  for (const auto& [text, expected] : images) {
    EXPECT_EQ(StatusBarData::getImageTypeFromString(text), expected) << text;
    EXPECT_EQ(StatusBarData("<StatusBar><imageType>" + text + "</imageType></StatusBar>").imageType,
              expected)
        << text;
  }
  const std::vector<std::pair<std::string, ActionType>> actions = {
      {"none", ActionType::none},    {"pause", ActionType::pause}, {"resume", ActionType::resume},
      {"text", ActionType::text},    {"Text", ActionType::none},   {"", ActionType::none},
      {"spinner", ActionType::none}, {"3", ActionType::none},
  };
  for (const auto& [text, expected] : actions) {
    EXPECT_EQ(StatusBarData::getActionTypeFromString(text), expected) << text;
    EXPECT_EQ(
        StatusBarData("<StatusBar><actionType>" + text + "</actionType></StatusBar>").actionType,
        expected)
        << text;
  }
}

TEST(StatusBarDataTest, ValuesOutsideEnumerationsWriteNone) {
  StatusBarData r;
  r.imageType = static_cast<ImageType>(3);
  r.actionType = static_cast<ActionType>(-1);
  const std::string xml = r.toXmlString();
  EXPECT_EQ(testhost::ValueAt(xml, "/StatusBar/imageType"), "none");
  EXPECT_EQ(testhost::ValueAt(xml, "/StatusBar/actionType"), "none");
  EXPECT_EQ(StatusBarData::getStringOfImageType(static_cast<ImageType>(99)), "none");
  EXPECT_EQ(StatusBarData::getStringOfActionType(static_cast<ActionType>(4)), "none");
}

TEST(StatusBarDataTest, MissingElementsKeepDefaults) {
  StatusBarData r("<StatusBar><imageType>pause</imageType><message>m</message></StatusBar>");
  StatusBarData expected;
  expected.imageType = ImageType::pause;
  expected.message = "m";
  EXPECT_EQ(Fields(r), Fields(expected));
}

TEST(StatusBarDataTest, NonXmlKeepsDefaults) {
  for (const std::string xml : {"", "not xml", "<StatusBar><message>x</StatusBar>",
                                "<!DOCTYPE StatusBar [<!ENTITY e \"x\">]><StatusBar/>"}) {
    EXPECT_EQ(Fields(StatusBarData(xml)), Fields(StatusBarData())) << xml;
  }
}

TEST(StatusBarDataTest, OtherRootKeepsOwnFieldsButTakesReceiver) {
  StatusBarData r(
      "<Other><message>m</message><imageType>spinner</imageType>"
      "<x><ActionReceiverClientInfo><id>i</id><version>v</version><instanceId>n</instanceId>"
      "</ActionReceiverClientInfo></x></Other>");
  StatusBarData expected;
  expected.receiver.id = "i";
  expected.receiver.version = "v";
  expected.receiver.instanceId = "n";
  EXPECT_EQ(Fields(r), Fields(expected));
}

TEST(StatusBarDataTest, ProgressIsCarriedAsGiven) {
  for (const std::string progress : {"", "abc", "-1", "12.50", "  7  "}) {
    StatusBarData written;
    written.progress = progress;
    EXPECT_EQ(StatusBarData(written.toXmlString()).progress, progress) << progress;
  }
}

}  // namespace
