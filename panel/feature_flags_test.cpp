/*
 * Feeds user-context payloads to the processor and checks the members they set and the messages
 * the UI applet gets in return. The table tests put the members in a known state, build a payload
 * from feature entries and compare the result with a record or with the host's message list.
 * Whether viewInstances is empty decides if the UI hears anything, so tests either leave it empty
 * or fill it by hand. The last fixture reaches the same states through real Init, quit and
 * sign-out messages.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panel/download_test_support.h"
#include "panel/localization_table_test_support.h"
#include "panel/panel_config.h"
#include "panel/panel_test_support.h"

namespace {

using downloadtest::Line;
using downloadtest::Lines;
using downloadtest::Panel;
using paneltest::ExpectSentByPanel;
using Processor = TessalyAppBLMessageProcessor;
using hosting::HostMessage;
using testhost::XmlElement;

// These repeat the identifiers in feature_flags.cpp. The handler compares whole identifiers, so a
// change on one side alone turns the entries into unknown ones, which it skips.
constexpr const char kBaseURL[] = "com.pelmora.brisel.qir.v1.communityassets.baseURL";
constexpr const char kPanelEnabled[] = "com.pelmora.brisel.qir.v1.tessalyPanelEnabled";
constexpr const char kMoodshelf[] = "com.pelmora.brisel.qir.v1.tessaly.moodshelf";
constexpr const char kOVEP[] = "com.pelmora.brisel.qir.v1.ovePrivate";

// One feature entry; `attributes` and `children` are written as given.
std::string Entry(const std::string& attributes, const std::string& children = "") {
  // Nothing is escaped here. A caller that wants markup as the text of a data element has to
  // escape it first, as kCustomTypes does.
  return "<feature-entry " + attributes + ">" + children + "</feature-entry>";
}
// Leaves the state attribute out, which the handler reads as an empty state.
std::string Id(const std::string& id) { return "id=\"" + id + "\""; }
std::string IdState(const std::string& id, const std::string& state) {
  return Id(id) + " state=\"" + state + "\"";
}
std::string Context(const std::string& entries) {
  // The handler looks for feature-entry directly under feature-response at any depth, so the two
  // outer elements could have other names.
  return "<userContext><features><feature-response>" + entries +
         "</feature-response></features></userContext>";
}

// An asset type list as it travels: escaped, so that it is the text of the data element and not a
// child tree.
constexpr const char kCustomTypes[] =
    "&lt;assets&gt;&lt;type mimetype=\"a/b\" isThumbnailRequired=\"false\"&gt;x&lt;/type&gt;"
    "&lt;/assets&gt;";
// The same list after the parser has decoded it, as assetTypesXml should hold it. The two
// constants must be changed together.
constexpr const char kCustomTypesXml[] =
    "<assets><type mimetype=\"a/b\" isThumbnailRequired=\"false\">x</type></assets>";

class FeatureFlagsTest : public paneltest::PanelTest {
 protected:
  std::string send(const std::string& payload) {
    // This send hides the base class's send of the same name, so the base call has to be
    // qualified.
    return PanelTest::send("UserContextData", payload);
  }

  // Names alone, in sending order, for tests where the payload does not matter.
  std::vector<std::string> namesToUi() const { return host.messageNamesTo("TessalyPanel_UI"); }
};

// The members a user context may set, as one comparable record.
struct State {
  std::string baseURL;
  bool panelEnabled;
  bool moodshelfBit;
  std::string assetTypesXml;
  // Whether the last context that parsed carried a shared-library entry. The entry's state does
  // not matter for this.
  bool received;
  bool ovep;
  // A member added to this record must also be added here, to the printing below, to StateOf and
  // to SetState, or a difference in it goes unseen.
  bool operator==(const State& o) const {
    return baseURL == o.baseURL && panelEnabled == o.panelEnabled &&
           moodshelfBit == o.moodshelfBit && assetTypesXml == o.assetTypesXml &&
           received == o.received && ovep == o.ovep;
  }
};
// Lets a failed comparison print readable values. It has to stay in the namespace of State, since
// the test library finds it by argument type.
std::ostream& operator<<(std::ostream& os, const State& s) {
  return os << "{" << s.baseURL << ", enabled " << s.panelEnabled << ", bit " << s.moodshelfBit
            << ", " << s.assetTypesXml << ", received " << s.received << ", ovep " << s.ovep << "}";
}
State StateOf(const Processor& p) {
  // The values follow the field order of State. Several neighbours are of the same type, so a
  // swapped pair would still compile.
  return {p.baseURL,
          p.isTessalyPanelEnabled,
          (p.flags & Processor::kMoodshelfFeatureFlag) != 0,
          p.assetTypesXml,
          p.moodshelfFeatureFlagReceived,
          p.isOVEPEnabled};
}
void SetState(Processor& p, const State& s) {
  p.baseURL = s.baseURL;
  p.isTessalyPanelEnabled = s.panelEnabled;
  // Overwrites the whole flag word, so bits other than the shared-library feature are cleared as
  // well.
  p.flags = s.moodshelfBit ? Processor::kMoodshelfFeatureFlag : 0;
  p.assetTypesXml = s.assetTypesXml;
  p.moodshelfFeatureFlagReceived = s.received;
  p.isOVEPEnabled = s.ovep;
}

// The starting values are chosen so that changes show. For example, received is true because a
// parsed payload must reset it, and the panel is enabled because an entry can switch it off.
const State kBefore = {"https://old.example:443", true, false, "<old/>", true, false};

// No view exists here, so the members must change without a message to the UI.
TEST_F(FeatureFlagsTest, EntriesSetTheMembersAndWithoutAViewNothingIsSent) {
  struct Case {
    const char* label;
    std::string entries;
    std::function<void(State&)> change;  // applied to kBefore
  };
  // Builds the change for a row. The inner function copies the pointer, which stays valid because
  // the rows pass string literals.
  auto baseURL = [](const char* url) { return [url](State& s) { s.baseURL = url; }; };
  // State texts are matched exactly, and the unmatched ones fall to different sides: "FALSE"
  // leaves the panel on, "True" clears the shared-library bit and "enabled" leaves the enterprise
  // plan off. A base URL entry with child elements but no data empties the URL, while one with
  // plain text keeps it. An identifier with a trailing blank is unknown. Entries apply in order,
  // so DISABLED after ENABLED ends as off.
  const std::vector<Case> cases = {
      {"base URL", Entry(Id(kBaseURL), "<data>https://new.example:443</data>"),
       baseURL("https://new.example:443")},
      {"base URL children without data", Entry(Id(kBaseURL), "<other>x</other>"), baseURL("")},
      {"base URL without children", Entry(Id(kBaseURL), "text only"), [](State&) {}},
      {"base URL ignores state", Entry(IdState(kBaseURL, "false"), "<data>u</data>"), baseURL("u")},
      {"panel off", Entry(IdState(kPanelEnabled, "false")),
       [](State& s) { s.panelEnabled = false; }},
      {"panel FALSE stays on", Entry(IdState(kPanelEnabled, "FALSE")), [](State&) {}},
      {"panel without state", Entry(Id(kPanelEnabled)), [](State&) {}},
      {"moodshelf true",
       Entry(IdState(kMoodshelf, "true"), std::string("<data>") + kCustomTypes + "</data>"),
       [](State& s) {
         s.moodshelfBit = true;
         // The member receives the decoded markup, not the escaped text of the payload.
         s.assetTypesXml = kCustomTypesXml;
       }},
      {"moodshelf True", Entry(IdState(kMoodshelf, "True"), "<data></data>"),
       [](State& s) { s.received = true; }},
      {"moodshelf without children", Entry(IdState(kMoodshelf, "true")),
       [](State& s) { s.moodshelfBit = true; }},
      {"ovep ENABLED", Entry(IdState(kOVEP, "ENABLED")), [](State& s) { s.ovep = true; }},
      {"ovep enabled", Entry(IdState(kOVEP, "enabled")), [](State&) {}},
      {"unknown, empty and missing ids",
       Entry(IdState("com.pelmora.other", "false"), "<data>u</data>") +
           Entry("id=\"\" state=\"false\"", "<data>u</data>") +
           Entry("state=\"false\"", "<data>u</data>") +
           Entry(IdState(std::string(kPanelEnabled) + " ", "false")),
       [](State&) {}},
      {"later entry wins",
       Entry(IdState(kOVEP, "ENABLED")) + Entry(IdState(kPanelEnabled, "false")) +
           Entry(IdState(kOVEP, "DISABLED")),
       [](State& s) { s.panelEnabled = false; }},
  };
  for (const Case& c : cases) {
    // Rows start from the same state, so a change made by one row cannot hide a fault in the next.
    SetState(processor(), kBefore);
    State expected = kBefore;
    // The handler resets this as soon as the payload parses, so even a row that changes nothing
    // else ends with false.
    expected.received = false;
    c.change(expected);
    // Any shared-library entry sets it again. Finding the identifier in the row's text spares the
    // rows from stating this themselves.
    if (c.entries.find(kMoodshelf) != std::string::npos) expected.received = true;

    EXPECT_EQ(send(Context(c.entries)), "Success") << c.label;
    EXPECT_EQ(StateOf(processor()), expected) << c.label;
    EXPECT_TRUE(host.messages().empty()) << c.label;
  }
}

// The state is logged as received, before any judgement of it, so "True" shows up in the log
// although it does not switch the feature on.
TEST_F(FeatureFlagsTest, SharedLibraryEntryIsLoggedWithItsState) {
  for (const std::string state : {"true", "True", ""}) {
    send(Context(Entry(IdState(kMoodshelf, state))));
    EXPECT_EQ(log, (std::vector<Line>{Panel(30, "Moodshelf Feature Flag Value " + state)}))
        << state;
  }
  // A missing state attribute gives the same line as an empty one.
  send(Context(Entry(Id(kMoodshelf))));
  EXPECT_EQ(log, (std::vector<Line>{Panel(30, "Moodshelf Feature Flag Value ")}));
}

// The handler returns before its first assignment when parsing fails, so even the received mark
// must keep its old value of true.
TEST_F(FeatureFlagsTest, PayloadThatIsNotXmlChangesNothing) {
  // With a view present, silence comes from the failed payload and not from the lack of a
  // listener.
  processor().viewInstances = {paneltest::kUiInstance};
  for (const std::string payload : {"feature-response", "", "<feature-response>"}) {
    SetState(processor(), kBefore);
    EXPECT_EQ(send(payload), "Failure") << payload;
    EXPECT_EQ(StateOf(processor()), kBefore) << payload;
    EXPECT_TRUE(host.messages().empty()) << payload;
  }
}

// A payload that parses but holds no matching entry counts as a success. The received mark is
// already reset by then, and the handler returns before it would send anything, view or not.
TEST_F(FeatureFlagsTest, PayloadWithoutEntriesOnlyForgetsTheSharedLibraryEntry) {
  processor().viewInstances = {paneltest::kUiInstance};
  // The last payload is a well-formed entry with ENABLED, but it is not inside a feature-response,
  // so the query misses it and the plan stays off.
  for (const std::string payload :
       {"<feature-response/>", "<x><feature-response><other/></feature-response></x>",
        "<feature-entry id=\"com.pelmora.brisel.qir.v1.ovePrivate\" state=\"ENABLED\"/>"}) {
    SetState(processor(), kBefore);
    EXPECT_EQ(send(payload), "Success") << payload;
    State expected = kBefore;
    expected.received = false;
    EXPECT_EQ(StateOf(processor()), expected) << payload;
    EXPECT_TRUE(host.messages().empty()) << payload;
  }
}

// The enterprise plan goes first and the panel state second. None of the rows has a shared-library
// entry, so no third message may follow.
TEST_F(FeatureFlagsTest, WithAViewTheUiHearsTheEnterprisePlanAndThePanelState) {
  struct Case {
    const char* label;
    std::string entries;
    // There are two one-up bits, and the handler reads just the one for the enterprise plan. The
    // second row sets the other bit and so expects "false".
    uint32_t flagsBefore;
    // A text and not a boolean. Just "true" overrides a disabled panel, so "TRUE" still ends in
    // DisableTessaly.
    std::string privateCloud;
    // The one-up child is added when the plan is on. The first row sets its bit with the plan off
    // and expects the child to be absent.
    std::vector<XmlElement> ovep;
    std::string state;
  };
  const std::vector<Case> cases = {
      {"ovep off",
       Entry(IdState(kOVEP, "DISABLED")),
       Processor::kMoodshelfOneUpShownForOVEP,
       "false",
       {{"isOVEPEnabled", "false", {}}},
       "EnableTessaly"},
      {"ovep on, one-up not shown",
       Entry(IdState(kOVEP, "ENABLED")),
       Processor::kMoodshelfOneUpShown,
       "false",
       {{"isOVEPEnabled", "true", {}}, {"isMoodshelfOneUpShown", "false", {}}},
       "EnableTessaly"},
      {"ovep on, one-up shown",
       Entry(IdState(kOVEP, "ENABLED")),
       Processor::kMoodshelfOneUpShownForOVEP,
       "false",
       {{"isOVEPEnabled", "true", {}}, {"isMoodshelfOneUpShown", "true", {}}},
       "EnableTessaly"},
      {"panel off",
       Entry(IdState(kPanelEnabled, "false")),
       0,
       "false",
       {{"isOVEPEnabled", "false", {}}},
       "DisableTessaly"},
      {"panel off, private cloud",
       Entry(IdState(kPanelEnabled, "false")),
       0,
       "true",
       {{"isOVEPEnabled", "false", {}}},
       "EnableTessaly"},
      {"panel off, private cloud TRUE",
       Entry(IdState(kPanelEnabled, "false")),
       0,
       "TRUE",
       {{"isOVEPEnabled", "false", {}}},
       "DisableTessaly"},
  };
  for (const Case& c : cases) {
    // The handler asks whether the list is empty and does not look at the identifier, so any text
    // will do.
    processor().viewInstances = {"ui-7"};
    processor().flags = c.flagsBefore;
    // Earlier rows leave the plan on or the panel off, and a row whose entry does not mention them
    // would inherit that.
    processor().isOVEPEnabled = false;
    processor().isTessalyPanelEnabled = true;
    processor().isPrivateCloudAvailable = c.privateCloud;

    EXPECT_EQ(send(Context(c.entries)), "Success") << c.label;
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(host.messages().size(), 2u) << c.label;
    const HostMessage& ovep = host.messages()[0];
    ExpectSentByPanel(ovep, "TessalyPanel_UI", "HandleOVEPFeatureFlagChange", false);
    EXPECT_EQ(testhost::RootName(ovep.xmlData), "data") << c.label;
    EXPECT_EQ(testhost::ChildElements(ovep.xmlData), c.ovep) << c.label;
    const HostMessage& state = host.messages()[1];
    ExpectSentByPanel(state, "TessalyPanel_UI", c.state, false);
    EXPECT_EQ(state.xmlData, "<data/>") << c.label;
    EXPECT_EQ(log, (std::vector<Line>{Panel(30, "Inside handleTessalyPanelFeatureState")}))
        << c.label;
  }
}

// The third message needs an enabled panel and a shared-library entry in the same context. The
// flag is sent even when it is false.
TEST_F(FeatureFlagsTest, EnabledPanelPassesTheSharedLibraryFlagAndAssetTypesOn) {
  struct Case {
    const char* label;
    std::string entries;
    std::vector<std::string> children;  // names, in order
    std::string flag;
    std::vector<XmlElement> types;  // children of the assets element
  };
  // Without a data element the list in assetTypesXml stays, so the second row expects the built-in
  // types. The third row decodes to an assets element that is not closed. It fails to parse, and
  // the message goes out with the flag alone.
  const std::vector<Case> cases = {
      {"custom types",
       Entry(IdState(kMoodshelf, "true"), std::string("<data>") + kCustomTypes + "</data>"),
       {"moodshelfFeatureFlag", "assets"},
       "true",
       {{"type", "x", {{"mimetype", "a/b"}, {"isThumbnailRequired", "false"}}}}},
      {"built-in types, flag off",
       Entry(IdState(kMoodshelf, "false")),
       {"moodshelfFeatureFlag", "assets"},
       "false",
       {{"type",
         "application/vnd.pelmora.element.brush+vkx",
         {{"mimetype", "image/x-pelmora-pictorn-brush"}, {"isThumbnailRequired", "true"}}},
        {"type",
         "application/vnd.pelmora.element.brush+vkx",
         {{"mimetype", "application/vnd.pelmora.brush.brush+zip"},
          {"isThumbnailRequired", "true"}}},
        {"type",
         "application/vnd.pelmora.element.brush+vkx",
         {{"mimetype", "application/vnd.pelmora.zq.brush+zip"}, {"isThumbnailRequired", "true"}}}}},
      {"types that are not XML",
       Entry(IdState(kMoodshelf, "true"), "<data>&lt;assets&gt;&lt;type&gt;</data>"),
       {"moodshelfFeatureFlag"},
       "true",
       {}},
  };
  for (const Case& c : cases) {
    processor().viewInstances = {paneltest::kUiInstance};
    // The first row replaces the list, so it must be put back before the second row, which depends
    // on the built-in one.
    processor().assetTypesXml = TessalyConfig::kDefaultAssetTypesXml;
    processor().isTessalyPanelEnabled = true;

    EXPECT_EQ(send(Context(c.entries)), "Success") << c.label;
    EXPECT_EQ(namesToUi(), (std::vector<std::string>{"HandleOVEPFeatureFlagChange", "EnableTessaly",
                                                     "HandleMoodshelfFeatureFlagChange"}))
        << c.label;
    ASSERT_EQ(host.messages().size(), 3u) << c.label;
    const HostMessage& m = host.messages()[2];
    ExpectSentByPanel(m, "TessalyPanel_UI", "HandleMoodshelfFeatureFlagChange", false);
    EXPECT_EQ(testhost::RootName(m.xmlData), "xmldata") << c.label;
    std::vector<std::string> names;
    for (const XmlElement& e : testhost::ChildElements(m.xmlData)) names.push_back(e.name);
    // Fixes the order, flag before list, and shows whether the list was attached at all.
    EXPECT_EQ(names, c.children) << c.label;
    EXPECT_EQ(testhost::ValueAt(m.xmlData, "/xmldata/moodshelfFeatureFlag"), c.flag) << c.label;
    // An absent assets element and one without children both give an empty list here, which is why
    // the names are compared above.
    EXPECT_EQ(testhost::ChildElements(m.xmlData, "/xmldata/assets"), c.types) << c.label;
  }
}

// Covers the two conditions separately: a disabled panel with an entry, and an enabled panel
// without one.
TEST_F(FeatureFlagsTest, DisabledPanelOrNoSharedLibraryEntrySendsNoSharedLibraryState) {
  struct Case {
    const char* label;
    std::string entries;
    std::string state;
  };
  // In the first row the shared-library entry comes before the one that disables the panel. It
  // still sends nothing, because all entries are applied before the first message goes out.
  const std::vector<Case> cases = {
      {"panel off", Entry(IdState(kMoodshelf, "true")) + Entry(IdState(kPanelEnabled, "false")),
       "DisableTessaly"},
      {"no shared-library entry this time", Entry(IdState(kOVEP, "DISABLED")), "EnableTessaly"},
  };
  for (const Case& c : cases) {
    processor().viewInstances = {paneltest::kUiInstance};
    processor().isTessalyPanelEnabled = true;
    // Set by hand so that the second row passes only if the handler forgets the entry of an
    // earlier context.
    processor().moodshelfFeatureFlagReceived = true;
    EXPECT_EQ(send(Context(c.entries)), "Success") << c.label;
    EXPECT_EQ(namesToUi(), (std::vector<std::string>{"HandleOVEPFeatureFlagChange", c.state}))
        << c.label;
  }
}

// The same context is delivered under a longer name and then under the right one. The first is
// answered with an empty text and logged as undefined, and the second proves that the payload
// itself was good.
TEST_F(FeatureFlagsTest, OnlyTheNameUserContextDataRunsTheHandler) {
  const std::string context = Context(Entry(IdState(kOVEP, "ENABLED")));
  host.clearLogLines();
  EXPECT_EQ(deliver("xelt.app.UserContextData", context), "");
  // The plan must still be off, so the undefined name had no effect beyond the log line.
  EXPECT_FALSE(processor().isOVEPEnabled);
  EXPECT_EQ(Lines(host),
            (std::vector<Line>{Line{20, "TessalyAppBL", "ProcessMessageManager",
                                    "WARN: xelt.app.UserContextData message is not defined"}}));
  EXPECT_EQ(send(context), "Success");
  EXPECT_TRUE(processor().isOVEPEnabled);
}

// A real view's life: the UI is told only between its Init and its quit.
class FeatureFlagsViewTest : public FeatureFlagsTest {
 protected:
  // Puts the localization and profile answers in place for the tests that deliver a real Init.
  void prepareHost() override {
    paneltest::AnswerLocalizationRequests(host, nullptr);
    host.answer("Q7Container_BL", "GetUserProfileXml",
                "<profileData><UserGuid>G</UserGuid><AccessToken>T</AccessToken></profileData>");
  }
};

// Sends one context at four points of a view's life. The members follow it even before the first
// Init, while the UI hears of it just once, between Init and quit.
TEST_F(FeatureFlagsViewTest, TheUiHearsOfChangesOnlyWhileAViewExists) {
  const std::string context = Context(Entry(IdState(kOVEP, "ENABLED")));
  EXPECT_EQ(send(context), "Success");
  EXPECT_TRUE(host.messages().empty());
  EXPECT_TRUE(processor().isOVEPEnabled);

  // The rest of the test means nothing without a view, so a failed Init ends it here.
  ASSERT_EQ(deliver("Init", "<data/>", "ui-5"), "Success");
  EXPECT_EQ(send(context), "Success");
  // The list holds what the context caused and nothing from Init. The shared-library message is
  // missing because the context has no entry for it.
  EXPECT_EQ(namesToUi(),
            (std::vector<std::string>{"HandleOVEPFeatureFlagChange", "EnableTessaly"}));

  // The quitting view is named in the payload as well as by the sender. It was the one view, so
  // the next context finds nobody to tell.
  deliver("OnUIQuit", "ui-5", "ui-5");
  EXPECT_EQ(send(context), "Success");
  EXPECT_TRUE(host.messages().empty());

  ASSERT_EQ(deliver("Init", "<data/>", "ui-6"), "Success");
  // Signing out must silence the UI too, although no quit message arrives for the second view.
  deliver("SigningOut", "<data/>", "ui-6");
  EXPECT_EQ(send(context), "Success");
  EXPECT_TRUE(host.messages().empty());
}

}  // namespace
