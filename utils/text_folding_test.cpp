#include "utils/text_folding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using StringUtils::CaselessCompatibleForm;

TEST(CaselessCompatibleFormTest, FoldsCaseAndLookAlikeForms) {
  struct Case {
    const char* name;
    const char* folded;
  };
  const std::vector<Case> cases = {
      {"launchApp", "launchapp"},
      {"LAUNCHAPP", "launchapp"},
      {"", ""},
      // Long s and dotless i reach the plain letters through upper case.
      {"i\xC5\xBF"
       "AppRunning",
       "isapprunning"},
      {"\xC4\xB1sAppInstalled", "isappinstalled"},
      // Wide letters and ligatures become plain letters.
      {"\xEF\xBD\x87\xEF\xBD\x85\xEF\xBD\x94"
       "AppPath",
       "getapppath"},
      {"\xEF\xAC\x81le", "file"},
      // Letters of other scripts are lowered too.
      {"\xC3\x84PFEL", "\xC3\xA4pfel"},
      // Bytes that are not UTF-8 stand as U+FFFD.
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaselessCompatibleForm(c.name), c.folded) << c.name;
  }
}

}  // namespace
