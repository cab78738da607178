#include "testing/envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hosting::HostMessage;
using testhost::Envelope;
using testhost::EnvelopeMismatches;

HostMessage Sent() {
  HostMessage m;
  m.targetType = "Applet";
  m.targetID = "Q7Prefs_CoreExt";
  m.targetVersion = "1.0";
  m.targetInstanceID = "";
  m.sourceID = "TessalyPanel_BL";
  m.sourceVersion = "1.0";
  m.sourceInstanceID = "panel-inst";
  m.message = "SetValue";
  m.isAsync = false;
  m.enableLog = true;
  m.mainThread = false;
  m.isMsgExternal = false;
  return m;
}

TEST(EnvelopeMismatchesTest, ReportsEachSetFieldThatDiffersByName) {
  struct Case {
    const char* label;
    Envelope expected;
    std::string mismatches;
  };
  const std::vector<Case> cases = {
      {"nothing set", Envelope(), ""},
      {"all matching",
       Envelope()
           .to("Applet", "Q7Prefs_CoreExt", "1.0", "")
           .from("TessalyPanel_BL", "1.0", "panel-inst")
           .named("SetValue")
           .async(false)
           .logged(true)
           .onMainThread(false)
           .external(false),
       ""},
      {"target type", Envelope().to("Core"), "targetType: \"Applet\", expected \"Core\""},
      {"unset fields in between are skipped", Envelope().to("Applet", std::nullopt, "2.0"),
       "targetVersion: \"1.0\", expected \"2.0\""},
      {"instance", Envelope().to("Applet", "Q7Prefs_CoreExt", "1.0", "x"),
       "targetInstanceID: \"\", expected \"x\""},
      {"source", Envelope().from("Other", "1.0", "y"),
       "sourceID: \"TessalyPanel_BL\", expected \"Other\"; "
       "sourceInstanceID: \"panel-inst\", expected \"y\""},
      {"name", Envelope().named("GetValue"), "message: \"SetValue\", expected \"GetValue\""},
      {"flags", Envelope().async(true).logged(false).onMainThread(true).external(true),
       "isAsync: false, expected true; enableLog: true, expected false; "
       "mainThread: false, expected true; isMsgExternal: false, expected true"},
      {"every field",
       Envelope()
           .to("Core", "A", "2", "i")
           .from("B", "3", "j")
           .named("N")
           .async(true)
           .logged(false)
           .onMainThread(true)
           .external(true),
       "targetType: \"Applet\", expected \"Core\"; targetID: \"Q7Prefs_CoreExt\", expected \"A\"; "
       "targetVersion: \"1.0\", expected \"2\"; targetInstanceID: \"\", expected \"i\"; "
       "sourceID: \"TessalyPanel_BL\", expected \"B\"; sourceVersion: \"1.0\", expected \"3\"; "
       "sourceInstanceID: \"panel-inst\", expected \"j\"; message: \"SetValue\", expected \"N\"; "
       "isAsync: false, expected true; enableLog: true, expected false; "
       "mainThread: false, expected true; isMsgExternal: false, expected true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EnvelopeMismatches(Sent(), c.expected), c.mismatches) << c.label;
  }
}

TEST(EnvelopeMismatchesTest, AnEmptyExpectedTextIsCheckedNotSkipped) {
  HostMessage m = Sent();
  m.targetID = "";
  EXPECT_EQ(EnvelopeMismatches(m, Envelope().to("Applet", "")), "");
  m.targetID = "Q7Prefs_CoreExt";
  EXPECT_EQ(EnvelopeMismatches(m, Envelope().to("Applet", "")),
            "targetID: \"Q7Prefs_CoreExt\", expected \"\"");
}

}  // namespace
