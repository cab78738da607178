#include "clients/localization_manager.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <map>

#include "plugin/process_message_manager.h"
#include "testing/envelope.h"
#include "testing/fake_host.h"
#include "testing/xml_children.h"
#include "utils/logging.h"

namespace {

using hosting::HostMessage;
using testhost::FakeHost;

const char kExtension[] = "LocManager_CoreExt";
const char kPrefix[] = "$$$/XELT/TessalyPanel/";

std::string Arguments(const std::string& appletDIR) {
  return "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
         "<appletVersion>3.1</appletVersion><appletInstanceID>inst-9</appletInstanceID>"
         "<appletDIR>" +
         appletDIR + "</appletDIR></CommandLineArguments>";
}

class TestManager : public ProcessMessageManager {};

// The full key a request asked for.
std::string AskedKey(const HostMessage& message) {
  return testhost::ValueAt(message.xmlData, "/localize/localizeData/data");
}

std::string Answer(const std::string& text) {
  return "<localizedData><data>" + text + "</data></localizedData>";
}

// Calls the list worker the way a variadic caller of its own would.
std::string FormatThroughList(LocalizationManager& localizer, const std::string& key,
                              const char* first, ...) {
  va_list args;
  va_start(args, first);
  std::string text = localizer.LocalizeString(key, args, first);
  va_end(args);
  return text;
}

class LocalizationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initialize("/opt/panel/TessalyPanel");
    // The extension knows the full keys of `dictionary`; others get no answer.
    host.answerWith(kExtension, "LocalizeData",
                    [this](const HostMessage& m) -> std::optional<std::string> {
                      auto found = dictionary.find(AskedKey(m));
                      if (found == dictionary.end()) return std::nullopt;
                      return Answer(found->second);
                    });
  }
  void TearDown() override { BriselUtils::SetLogger(nullptr, nullptr); }

  void initialize(const std::string& appletDIR) {
    manager.initialize(Arguments(appletDIR).c_str(), host.table());
  }
  std::vector<std::string> askedKeys() const {
    std::vector<std::string> keys;
    for (const HostMessage& m : host.messagesTo(kExtension)) keys.push_back(AskedKey(m));
    return keys;
  }
  int requests() const { return static_cast<int>(host.messages().size()); }

  FakeHost host;
  TestManager manager;
  LocalizationManager localizer{&manager};
  std::map<std::string, std::string> dictionary = {
      {std::string(kPrefix) + "Hello", "Bonjour"},
      {std::string(kPrefix) + "Greeting", "Salut {0}, {1}"},
  };
};

TEST_F(LocalizationManagerTest, RequestCarriesIdentityFolderAndFullKey) {
  EXPECT_EQ(localizer.LocalizeString("Hello=Hi"), "Bonjour");
  ASSERT_EQ(host.messages().size(), 1u);
  const HostMessage& m = host.messages()[0];
  EXPECT_EQ(testhost::EnvelopeMismatches(m, testhost::Envelope()
                                                .to("Applet", kExtension, "1.0", "")
                                                .from("TessalyPanel_BL", "3.1", "inst-9")
                                                .named("LocalizeData")
                                                .async(false)
                                                .onMainThread(false)
                                                .external(false)),
            "");

  EXPECT_EQ(testhost::RootName(m.xmlData), "localize");
  const std::vector<testhost::XmlElement> expected = {
      {"appletID", "TessalyPanel_BL", {}},
      {"appletVersion", "3.1", {}},
      {"path", "/opt/panel/TessalyPanel/resource/Dictionary", {}},
      {"localizeData", std::string(kPrefix) + "Hello", {}},
  };
  EXPECT_EQ(testhost::ChildElements(m.xmlData), expected) << m.xmlData;
  const std::vector<testhost::XmlElement> data = {{"data", std::string(kPrefix) + "Hello", {}}};
  EXPECT_EQ(testhost::ChildElements(m.xmlData, "/localize/localizeData"), data) << m.xmlData;
}

TEST_F(LocalizationManagerTest, KeysSplitIntoResourceKeyAndDefaultText) {
  struct Case {
    std::string key;
    std::string text;
    std::vector<std::string> asked;  // full keys sent, in order
  };
  const std::string p = kPrefix;
  const std::vector<Case> cases = {
      {"", "", {}},
      {"Hello=Hi", "Bonjour", {p + "Hello"}},
      {"Hel lo =Hi", "Bonjour", {p + "Hello"}},
      {"Unknown=Default text", "Default text", {p + "Unknown"}},
      {"Key = Value with = signs", " Value with = signs", {p + "Key"}},
      {"Empty=", "", {p + "Empty"}},
      {"NoEquals", "NoEquals", {p + "NoEquals"}},
      {"=abc", "=abc", {p + "=abc"}},
      {"   =x", "   =x", {}},
      {"a{|x=y}b", "a{|x=y}b", {}},
      {"{|=}", "{|=}", {}},
      {"Pre{|x}=Def", "Def", {p + "Pre{|x}"}},
      {"{|open=never closed", "never closed", {p + "{|open"}},
      {"Head=tail {|x=y}", "tail {|x=y}", {p + "Head"}},
      {p + "Some Name=Def", "Def", {p + "SomeName"}},
      {"$$$/Other/Key=D", "D", {p + "$$$/Other/Key"}},
  };
  for (const Case& c : cases) {
    host.clearMessages();
    LocalizationManager fresh(&manager);
    EXPECT_EQ(fresh.LocalizeString(c.key), c.text) << c.key;
    EXPECT_EQ(askedKeys(), c.asked) << c.key;
    EXPECT_EQ(requests(), static_cast<int>(c.asked.size())) << c.key;
  }
}

TEST_F(LocalizationManagerTest, UnsplitKeysComeBackAsTheCallersOwnString) {
  const std::vector<std::string> keys = {"", "a{|x=y}b", "   =x"};
  for (const std::string& key : keys) {
    EXPECT_EQ(&localizer.LocalizeString(key), &key) << key;
  }
  EXPECT_EQ(requests(), 0);
}

TEST_F(LocalizationManagerTest, EachResourceKeyIsAskedOnceWhateverTheLookups) {
  for (int round = 0; round < 5; ++round) {
    EXPECT_EQ(localizer.LocalizeString("Hello=Hi"), "Bonjour") << round;
    EXPECT_EQ(localizer.LocalizeString("Missing=Fallback"), "Fallback") << round;
    // Same resource key once blanks are gone: the first text stays.
    EXPECT_EQ(localizer.LocalizeString("Miss ing=Other default"), "Fallback") << round;
    EXPECT_EQ(localizer.LocalizeString("a{|x=y}b"), "a{|x=y}b") << round;
    EXPECT_EQ(localizer.LocalizeString("Greeting", "Ana", "hi", nullptr), "Salut Ana, hi") << round;
  }
  const std::string p = kPrefix;
  EXPECT_EQ(askedKeys(), (std::vector<std::string>{p + "Hello", p + "Missing", p + "Greeting"}));
  EXPECT_EQ(requests(), 3);
}

TEST_F(LocalizationManagerTest, AnEmptyAnswerIsCachedAndNotRetried) {
  EXPECT_EQ(localizer.LocalizeString("Later=Default"), "Default");
  dictionary[std::string(kPrefix) + "Later"] = "Plus tard";
  EXPECT_EQ(localizer.LocalizeString("Later=Default"), "Default");
  EXPECT_EQ(requests(), 1);
}

TEST_F(LocalizationManagerTest, ResetAsksAgainAndKeepsFolderAndPrefix) {
  localizer.SetKeyPrefix("$$$/Custom/");
  localizer.SetDictionaryFolderPath("Dict");
  EXPECT_EQ(localizer.LocalizeString("Later=Default"), "Default");
  dictionary["$$$/Custom/Later"] = "Plus tard";
  localizer.Reset();
  EXPECT_EQ(localizer.LocalizeString("Later=Default"), "Plus tard");
  ASSERT_EQ(requests(), 2);
  for (const HostMessage& m : host.messages()) {
    EXPECT_EQ(AskedKey(m), "$$$/Custom/Later");
    EXPECT_EQ(testhost::ValueAt(m.xmlData, "/localize/path"),
              "/opt/panel/TessalyPanel/resource/Dict");
  }
}

TEST_F(LocalizationManagerTest, CacheEntryStaysValidAcrossLaterLookups) {
  const std::string& hello = localizer.LocalizeString("Hello=Hi");
  for (int i = 0; i < 50; ++i) localizer.LocalizeString("Key" + std::to_string(i) + "=D");
  EXPECT_EQ(hello, "Bonjour");
}

TEST_F(LocalizationManagerTest, AnswersWithoutLocalizedDataGiveTheDefault) {
  struct Case {
    std::optional<std::string> reply;  // nullopt: the host answers with a null pointer
    std::string text;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "Default"},
      {"", "Default"},
      {"Bonjour", "Default"},
      {"<localizedData", "Default"},
      {"<localizedData/>", "Default"},
      {"<localizedData><data/></localizedData>", "Default"},
      {"<data>Loose</data>", "Default"},
      {"<r><localizedData><data>Deep</data></localizedData></r>", "Deep"},
      {"<localizedData><data>first</data><data>second</data></localizedData>", "first"},
      {"<localizedData><data>a &lt; b</data></localizedData>", "a < b"},
      {"<localizedData><data>Value</data></localizedData>", "Value"},
  };
  for (const Case& c : cases) {
    host.answerWith(kExtension, "LocalizeData",
                    [&c](const HostMessage&) -> std::optional<std::string> { return c.reply; });
    LocalizationManager fresh(&manager);
    EXPECT_EQ(fresh.LocalizeString("Key=Default"), c.text) << c.reply.value_or("<null>");
  }
  EXPECT_EQ(host.repliesHanded(), host.repliesFreed());
  EXPECT_EQ(host.badFrees(), 0);
}

// Answers are kept for the life of the manager: a text past the bound is no
// answer, and the default stands.
TEST_F(LocalizationManagerTest, AnswersPastTheTextBoundGiveTheDefault) {
  struct Case {
    size_t size;
    bool taken;
  };
  const std::vector<Case> cases = {{LocalizationManager::kMaxTextBytes, true},
                                   {LocalizationManager::kMaxTextBytes + 1, false}};
  for (const Case& c : cases) {
    const std::string text(c.size, 'a');
    host.answerWith(
        kExtension, "LocalizeData",
        [&text](const HostMessage&) -> std::optional<std::string> { return Answer(text); });
    LocalizationManager fresh(&manager);
    EXPECT_TRUE(fresh.LocalizeString("Key=Default") == (c.taken ? text : "Default")) << c.size;
    std::string looked;
    EXPECT_EQ(fresh.LookupString("Link", looked, true), c.taken) << c.size;
    EXPECT_EQ(looked.size(), c.taken ? c.size : 0) << c.size;
  }
}

TEST_F(LocalizationManagerTest, KeyPrefixComesFromTheLastFolderComponent) {
  struct Case {
    std::string appletDIR;
    std::string fullKey;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"/opt/panel/TessalyPanel", "$$$/XELT/TessalyPanel/K",
       "/opt/panel/TessalyPanel/resource/Dictionary"},
      {"/opt/panel/TessalyPanel/", "$$$/XELT//K", "/opt/panel/TessalyPanel/resource/Dictionary"},
      {"/opt/x\\Panel\\", "$$$/XELT/x\\Panel/K", "/opt/x\\Panel\\/resource/Dictionary"},
      {"NoSlash", "$$$/XELT//K", "NoSlash/resource/Dictionary"},
  };
  for (const Case& c : cases) {
    initialize(c.appletDIR);
    host.clearMessages();
    LocalizationManager fresh(&manager);
    fresh.LocalizeString("K=D");
    ASSERT_EQ(requests(), 1) << c.appletDIR;
    EXPECT_EQ(AskedKey(host.messages()[0]), c.fullKey) << c.appletDIR;
    EXPECT_EQ(testhost::ValueAt(host.messages()[0].xmlData, "/localize/path"), c.path)
        << c.appletDIR;
  }
}

TEST_F(LocalizationManagerTest, ResourceFolderIsAskedAgainOnEveryMiss) {
  const std::filesystem::path dir =
      std::filesystem::path(TESSALY_BINARY_DIR) / "loc_manager_test" /
      ::testing::UnitTest::GetInstance()->current_test_info()->name() / "TessalyPanel";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  initialize(dir.string());
  localizer.LocalizeString("First=1");
  std::filesystem::create_directories(dir / "TessalyPanelUI.bundle/Contents/Resources");
  localizer.LocalizeString("Second=2");
  ASSERT_EQ(requests(), 2);
  EXPECT_EQ(testhost::ValueAt(host.messages()[0].xmlData, "/localize/path"),
            (dir / "resource/Dictionary").string());
  EXPECT_EQ(testhost::ValueAt(host.messages()[1].xmlData, "/localize/path"),
            (dir / "TessalyPanelUI.bundle/Contents/Resources/Dictionary").string());
  std::filesystem::remove_all(dir);
}

TEST_F(LocalizationManagerTest, WithoutManagerKeysComeBackUnchanged) {
  LocalizationManager orphan(nullptr);
  EXPECT_EQ(orphan.LocalizeString("Hello=Hi"), "Hello=Hi");
  EXPECT_EQ(orphan.LocalizeString("Plain"), "Plain");
  EXPECT_EQ(orphan.LocalizeString("{0}={1}", "a", "b", nullptr), "a=b");
  EXPECT_EQ(orphan.getLocalizedString("$$$/XELT/X/Hello", "/path"), "");
  EXPECT_EQ(requests(), 0);
}

TEST_F(LocalizationManagerTest, GetLocalizedStringWithEmptyKeySendsNothing) {
  EXPECT_EQ(localizer.getLocalizedString("", "/path"), "");
  EXPECT_EQ(requests(), 0);
  EXPECT_EQ(localizer.getLocalizedString(std::string(kPrefix) + "Hello", "/given/path"), "Bonjour");
  ASSERT_EQ(requests(), 1);
  EXPECT_EQ(testhost::ValueAt(host.messages()[0].xmlData, "/localize/path"), "/given/path");
}

// A request that would go without its key, folder or identity is not sent.
TEST_F(LocalizationManagerTest, RequestWithATextXmlCannotHoldIsNotSent) {
  EXPECT_EQ(localizer.getLocalizedString(std::string(kPrefix) + "Caf\xE9", "/path"), "");
  EXPECT_EQ(localizer.getLocalizedString(std::string(kPrefix) + "Hello", "/pa\x01th"), "");
  EXPECT_EQ(requests(), 0);
}

TEST_F(LocalizationManagerTest, KeysWithMarkupTravelEscaped) {
  const std::string key = "A<b>&\"c\"=D";
  EXPECT_EQ(localizer.LocalizeString(key), "D");
  ASSERT_EQ(requests(), 1);
  EXPECT_EQ(AskedKey(host.messages()[0]), std::string(kPrefix) + "A<b>&\"c\"");
  EXPECT_EQ(testhost::ChildElements(host.messages()[0].xmlData).size(), 4u);
}

TEST_F(LocalizationManagerTest, FormatFillsPlaceholdersUpToTheNullPointer) {
  struct Case {
    std::string key;
    std::string text;
  };
  // Every row gets the arguments 5, June, then the null pointer, through the
  // variadic overload and through the list worker.
  const std::vector<Case> cases = {
      {"Limit={0} assets until {1}, {0} left", "5 assets until June, 5 left"},
      {"Few={0} {1} {2} {3}", "5 June {2} {3}"},
      {"More={0}", "5"},
      {"None=plain", "plain"},
      {"Greeting=unused", "Salut 5, June"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localizer.LocalizeString(c.key, "5", "June", nullptr), c.text) << c.key;
    EXPECT_EQ(FormatThroughList(localizer, c.key, "5", "June", nullptr), c.text) << c.key;
  }
}

TEST_F(LocalizationManagerTest, FormatWithMoreArgumentsThanPlaceholdersIgnoresTheRest) {
  EXPECT_EQ(localizer.LocalizeString("One={0}", "a", "b", "c", "d", nullptr), "a");
  EXPECT_EQ(FormatThroughList(localizer, "One={0}", "a", "b", "c", "d", nullptr), "a");
  EXPECT_EQ(localizer.LocalizeString("Two={1}", "a", "b", "c", nullptr), "b");
}

TEST_F(LocalizationManagerTest, FormatWithFewerArgumentsLeavesLaterPlaceholders) {
  EXPECT_EQ(localizer.LocalizeString("Pair={0} {1}", "only", nullptr), "only {1}");
  EXPECT_EQ(FormatThroughList(localizer, "Pair={0} {1}", "only", nullptr), "only {1}");
  EXPECT_EQ(localizer.LocalizeString("Gap={0}{5}{9}", "x", nullptr), "x{5}{9}");
}

TEST_F(LocalizationManagerTest, FormatWithNullFirstArgumentReturnsTheText) {
  EXPECT_EQ(FormatThroughList(localizer, "Hello={0}", nullptr), "Bonjour");
  EXPECT_EQ(FormatThroughList(localizer, "Raw={0}", nullptr), "{0}");
}

TEST_F(LocalizationManagerTest, ReplacementsRunInOrderOnTheGrowingText) {
  EXPECT_EQ(localizer.LocalizeString("Chain={0}", "{1}", "done", nullptr), "done");
  EXPECT_EQ(localizer.LocalizeString("Back={1}", "x", "{0}", nullptr), "{0}");
  EXPECT_EQ(localizer.LocalizeString("Self={0}", "{0}{0}", nullptr), "{0}{0}");
  EXPECT_EQ(localizer.LocalizeString("Ten={10}{1}", "0", "1", "2", "3", "4", "5", "6", "7", "8",
                                     "9", "ten", nullptr),
            "ten1");
}

TEST_F(LocalizationManagerTest, ChainedPlaceholdersCannotMultiplyTheTextWithoutBound) {
  // 20000 copies of "{1}" filled with a 100 KB text would make 2 GB.
  std::string copies;
  for (int i = 0; i < 20000; ++i) copies += "{1}";
  const std::string large(100000, 'd');
  const std::string text =
      localizer.LocalizeString("Limit={0}", copies.c_str(), large.c_str(), nullptr);
  EXPECT_EQ(text, copies);
  EXPECT_EQ(localizer.LocalizeString("Small={0}", "{1}{1}", "ab", nullptr), "abab");
}

TEST_F(LocalizationManagerTest, ManyPlaceholdersAreFilledWithinTheBound) {
  std::string copies;
  for (int i = 0; i < 300000; ++i) copies += "{1}";
  struct Case {
    const char* second;
    size_t size;      // of the filled text
    size_t unfilled;  // copies of "{1}" left
  };
  const Case cases[] = {
      {"", 0, 0},
      {"{1}", copies.size(), 300000},
      {"ab", 600000, 0},
      // Filling all would pass 1 MiB, so placeholder 1 is left as it is.
      {"abcd", copies.size(), 300000},
  };
  for (const Case& c : cases) {
    const std::string text =
        localizer.LocalizeString("Many={0}", copies.c_str(), c.second, nullptr);
    EXPECT_EQ(text.size(), c.size) << c.second;
    size_t unfilled = 0;
    for (size_t at = text.find("{1}"); at != std::string::npos; at = text.find("{1}", at + 3)) {
      ++unfilled;
    }
    EXPECT_EQ(unfilled, c.unfilled) << c.second;
  }
}

TEST_F(LocalizationManagerTest, LookupGivesTheDictionaryTextWithoutADefault) {
  struct Case {
    std::string name;
    bool keep;
    bool found;
    std::string text;
    std::vector<std::string> asked;
  };
  const std::string p = kPrefix;
  const std::vector<Case> cases = {
      {"Hello", false, true, "Bonjour", {p + "Hello"}},
      {"Hel lo", false, true, "Bonjour", {p + "Hello"}},
      {p + "Hello", false, true, "Bonjour", {p + "Hello"}},
      {"Unknown", false, false, "", {p + "Unknown"}},
      // The whole name is the resource: no default text is split off.
      {"Hello=Hi", false, false, "", {p + "Hello=Hi"}},
      {"", false, false, "", {}},
      {"  ", true, false, "", {}},
      {"Hello", true, true, "Bonjour", {p + "Hello"}},
      {"Hello", true, true, "Bonjour", {}},
      {"Hello", false, true, "Bonjour", {}},
      {"Unknown", true, false, "", {p + "Unknown"}},
      {"Unknown", true, false, "", {}},
  };
  for (const Case& c : cases) {
    host.clearMessages();
    std::string text = "";
    EXPECT_EQ(localizer.LookupString(c.name, text, c.keep), c.found) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(askedKeys(), c.asked) << c.name;
  }
}

TEST_F(LocalizationManagerTest, LookupsKeepNothingForLocalizeString) {
  std::string text;
  localizer.LookupString("Hello", text, true);
  localizer.LookupString("Other", text, false);
  host.clearMessages();
  EXPECT_EQ(localizer.LocalizeString("Hello=Hi"), "Bonjour");
  EXPECT_EQ(localizer.LocalizeString("Other=Default"), "Default");
  EXPECT_EQ(askedKeys(), (std::vector<std::string>{std::string(kPrefix) + "Hello",
                                                   std::string(kPrefix) + "Other"}));
  localizer.Reset();
  host.clearMessages();
  EXPECT_TRUE(localizer.LookupString("Hello", text, true));
  EXPECT_EQ(askedKeys().size(), 1u);
}

TEST_F(LocalizationManagerTest, LookupWithoutManagerFindsNothing) {
  LocalizationManager alone(nullptr);
  std::string text = "untouched";
  EXPECT_FALSE(alone.LookupString("Hello", text, true));
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(requests(), 0);
}

TEST(ReplacePlaceholderInStringTest, ReplacesEveryOccurrenceOfThatIndexOnly) {
  struct Case {
    std::string text;
    std::string value;
    int index;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"{0} and {0}", "x", 0, "x and x"},
      {"{1} {0} {10}", "y", 1, "y {0} {10}"},
      {"{10}", "z", 10, "z"},
      {"{-1}", "n", -1, "n"},
      {"no placeholder", "v", 0, "no placeholder"},
      {"{0}", "", 0, ""},
      {"{0}", "{0}", 0, "{0}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalizationManager::replacePlaceholderInString(c.text, c.value, c.index), c.expected)
        << c.text << " / " << c.index;
  }
}

}  // namespace
