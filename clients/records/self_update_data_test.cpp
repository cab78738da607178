#include "clients/records/self_update_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/xml_children.h"

namespace {

using Children = std::vector<std::pair<std::string, std::string>>;

TEST(SelfUpdateDataTest, EmptyMapStillWritesTheArgumentsElement) {
  const std::string xml = serializeSelfUpdateData(SelfUpdateData());
  EXPECT_EQ(testhost::RootName(xml), "SelfUpdateData");
  EXPECT_EQ(testhost::ChildTexts(xml), (Children{{"arguments", ""}}));
  EXPECT_TRUE(testhost::ChildElements(xml, "/SelfUpdateData/arguments").empty());
}

TEST(SelfUpdateDataTest, ArgumentsAreWrittenInKeyOrderAsKeyThenValue) {
  SelfUpdateData data;
  data.arguments = {{"b", "second"}, {"a", "first <&> \"q\""}, {"", "empty key"}};
  const std::string xml = serializeSelfUpdateData(data);
  EXPECT_EQ(
      testhost::ChildTexts(xml, "/SelfUpdateData/arguments"),
      (Children{
          {"argument", "empty key"}, {"argument", "afirst <&> \"q\""}, {"argument", "bsecond"}}));
  const std::vector<Children> expected = {
      {{"key", ""}, {"value", "empty key"}},
      {{"key", "a"}, {"value", "first <&> \"q\""}},
      {{"key", "b"}, {"value", "second"}},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string query = "/SelfUpdateData/arguments/argument[" + std::to_string(i + 1) + "]";
    EXPECT_EQ(testhost::ChildTexts(xml, query), expected[i]) << query;
  }
}

}  // namespace
