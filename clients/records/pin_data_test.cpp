#include "clients/records/pin_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Children = std::vector<std::pair<std::string, std::string>>;
using PinType = PinData::PinType;

TEST(PinDataTest, DefaultRecordWritesNoneAndMinusOne) {
  const std::string xml = PinData().toXmlString();
  EXPECT_EQ(testhost::RootName(xml), "PinData");
  EXPECT_EQ(testhost::ChildTexts(xml), (Children{{"type", "none"}, {"index", "-1"}}));
}

TEST(PinDataTest, RoundTripKeepsEveryField) {
  PinData pin;
  pin.type = PinType::error;
  pin.index = 3;
  const std::string xml = pin.toXmlString();
  EXPECT_EQ(testhost::ChildTexts(xml), (Children{{"type", "error"}, {"index", "3"}}));
  PinData back(xml);
  EXPECT_EQ(back.type, PinType::error);
  EXPECT_EQ(back.index, 3);
}

TEST(PinDataTest, TypeTextsConvertByTheTable) {
  struct Case {
    std::string text;
    PinType type;
  };
  const std::vector<Case> cases = {
      {"error", PinType::error}, {"none", PinType::none}, {"Error", PinType::none},
      {"error ", PinType::none}, {"", PinType::none},     {"warning", PinType::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PinData::getPinTypeFromString(c.text), c.type) << c.text;
    EXPECT_EQ(PinData("<PinData><type>" + c.text + "</type></PinData>").type, c.type) << c.text;
  }
}

TEST(PinDataTest, ValueOutsideTheEnumerationWritesNone) {
  EXPECT_EQ(PinData::getStringOfPinType(PinType::error), "error");
  EXPECT_EQ(PinData::getStringOfPinType(PinType::none), "none");
  PinData pin;
  pin.type = static_cast<PinType>(7);
  EXPECT_EQ(testhost::ValueAt(pin.toXmlString(), "/PinData/type"), "none");
}

TEST(PinDataTest, AbsentIndexReadsAsZeroNotTheDefault) {
  PinData pin("<PinData><type>error</type></PinData>");
  EXPECT_EQ(pin.type, PinType::error);
  EXPECT_EQ(pin.index, 0);
}

TEST(PinDataTest, TextThatIsNotXmlKeepsTheDefaults) {
  for (const std::string& text : {std::string(), std::string("<PinData><type>error</PinData>")}) {
    PinData pin(text);
    EXPECT_EQ(pin.type, PinType::none) << text;
    EXPECT_EQ(pin.index, -1) << text;
  }
}

}  // namespace
