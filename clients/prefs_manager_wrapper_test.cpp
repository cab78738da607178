/*
 * Checks the preferences client from both sides: the messages it sends and what it makes of the
 * replies. Tests prepare a reply at a fake host, call the client through a registered gateway,
 * then compare the recorded message's identity and child elements with what was expected. A shared
 * reply table is run once against the writes, which need the exact success word, and once against
 * the reads, which accept any reply. Further tests cover texts that need escaping, texts that XML
 * cannot hold, and a gateway that is null or has no host.
 */
#include "clients/prefs_manager_wrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clients/prefs_test_support.h"
#include "testing/fake_host.h"
#include "testing/xml_children.h"

namespace {

using prefstest::ExpectPrefsRequest;
using prefstest::PanelInfo;
using testhost::ChildTexts;
using testhost::FakeHost;
using Children = std::vector<std::pair<std::string, std::string>>;

// Replies are prepared under this target, so it has to match the one PanelInfo gives; otherwise
// the client would not receive them.
constexpr const char* kService = "Q7Prefs_CoreExt";
constexpr const char* kApp = "com.pelmora.xelt.tessaly";

class PrefsManagerWrapperTest : public ::testing::Test {
 protected:
  // If registration fails, the fatal assertion keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(gateway.registerHost(host.table())); }

  FakeHost host;
  ExternalGatewayBase gateway;
};

TEST_F(PrefsManagerWrapperTest, ConstructionSendsNothing) {
  PrefsManagerWrapper client(&gateway, PanelInfo());
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(PrefsManagerWrapperTest, EachRequestCarriesItsChildrenInOrder) {
  // The call is stored as a function so that one loop can drive methods with different signatures
  // through the same checks.
  struct Case {
    const char* label;
    bool encrypted;
    std::function<void(PrefsManagerWrapper&)> call;
    const char* message;
    Children children;
  };
  // The pairs of rows show what a flag changes. Save carries just the domain whatever its argument
  // and the encrypted setting, and the config path request leaves "encrypted" out too, while the
  // value requests and the cache request include it. "global" appears last, and only when asked
  // for.
  const std::vector<Case> cases = {
      {"save", false, [](PrefsManagerWrapper& c) { c.save(true); }, "Save", {{"appID", kApp}}},
      {"save encrypted",
       true,
       [](PrefsManagerWrapper& c) { c.save(false); },
       "Save",
       {{"appID", kApp}}},
      {"getValue local",
       false,
       [](PrefsManagerWrapper& c) {
         std::string value;
         c.getValue("anyAssetDownloadedYet", "1", value, false);
       },
       "GetValue",
       {{"appID", kApp},
        {"key", "anyAssetDownloadedYet"},
        {"default", "1"},
        {"encrypted", "false"}}},
      {"getValue global encrypted",
       true,
       [](PrefsManagerWrapper& c) {
         std::string value;
         c.getValue("k", "", value, true);
       },
       "GetValue",
       {{"appID", kApp}, {"key", "k"}, {"default", ""}, {"encrypted", "true"}, {"global", "true"}}},
      {"setValue global, not persisted",
       false,
       [](PrefsManagerWrapper& c) { c.setValue("moodshelfOneUpShown", "true", false, true); },
       "SetValue",
       {{"appID", kApp},
        {"key", "moodshelfOneUpShown"},
        {"value", "true"},
        {"encrypted", "false"},
        {"persist", "false"},
        {"global", "true"}}},
      {"setValue persisted, encrypted",
       true,
       [](PrefsManagerWrapper& c) { c.setValue("k", "v", true, false); },
       "SetValue",
       {{"appID", kApp}, {"key", "k"}, {"value", "v"}, {"encrypted", "true"}, {"persist", "true"}}},
      {"clearPrefCache local",
       false,
       [](PrefsManagerWrapper& c) { c.clearPrefCache(false); },
       "ClearPrefCache",
       {{"appID", kApp}, {"encrypted", "false"}}},
      {"clearPrefCache global encrypted",
       true,
       [](PrefsManagerWrapper& c) { c.clearPrefCache(true); },
       "ClearPrefCache",
       {{"appID", kApp}, {"encrypted", "true"}, {"global", "true"}}},
      {"config path encrypted",
       true,
       [](PrefsManagerWrapper& c) {
         std::string reply;
         c.getXeltConfigXmlPath(reply);
       },
       "GetLocalConfigXmlPath",
       {{"appID", kApp}}},
  };
  for (const Case& c : cases) {
    host.clearMessages();
    const PrefsManagerClientInfo info = PanelInfo(c.encrypted);
    // A new client for each row, because the encrypted setting is copied at construction and has
    // no setter.
    PrefsManagerWrapper client(&gateway, info);
    c.call(client);
    ASSERT_EQ(host.messages().size(), 1u) << c.label;
    ExpectPrefsRequest(host.messages()[0], info, c.message);
    // Comparing whole vectors also catches a wrong order or an extra child, such as a "global"
    // element in a local request.
    EXPECT_EQ(ChildTexts(host.messages()[0].xmlData), c.children) << c.label;
  }
}

TEST_F(PrefsManagerWrapperTest, OutsideTextsTravelAsElementText) {
  PrefsManagerClientInfo info = PanelInfo();
  // The five characters with a special meaning in XML, placed in the domain to show that it is
  // escaped like the other texts.
  info.appID = "app<&>\"'";
  host.answer(kService, "SetValue", "Success");
  PrefsManagerWrapper client(&gateway, info);
  // Pasted in raw, this key would close its element and add a "global" one. It has to come back as
  // a single key text, with no "global" child, since the last argument is false.
  ASSERT_TRUE(client.setValue("key</key><global>true</global>", "a & b <c/>", true, false));
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(ChildTexts(host.messages()[0].xmlData),
            (Children{{"appID", "app<&>\"'"},
                      {"key", "key</key><global>true</global>"},
                      {"value", "a & b <c/>"},
                      {"encrypted", "false"},
                      {"persist", "true"}}));
}

// nullopt stands for a host that answers with a null pointer.
struct ReplyCase {
  std::optional<std::string> reply;
  // Concerns save and setValue; the test of the reads uses the same table but ignores this field.
  bool writeSucceeds;
};

// Near misses of the success word: other case, a space on either side, empty text and no reply at
// all.
const std::vector<ReplyCase> kReplyCases = {
    {"Success", true},  {"success", false}, {"Success ", false}, {" Success", false},
    {"SUCCESS", false}, {"Failure", false}, {"", false},         {std::nullopt, false},
};

// Keeps a null reply distinct from an empty one at the host, although the client hands both on as
// empty text.
void answerPrefs(FakeHost& host, const std::string& message,
                 const std::optional<std::string>& reply) {
  if (reply) {
    host.answer(kService, message, *reply);
  } else {
    host.answerNull(kService, message);
  }
}

TEST_F(PrefsManagerWrapperTest, WritesSucceedOnlyOnTheExactSuccessWord) {
  PrefsManagerWrapper client(&gateway, PanelInfo());
  for (const ReplyCase& c : kReplyCases) {
    const std::string label = c.reply.value_or("<null>");
    // Both writes get the same reply, so a difference between them in judging it would show.
    answerPrefs(host, "Save", c.reply);
    answerPrefs(host, "SetValue", c.reply);
    EXPECT_EQ(client.save(true), c.writeSucceeds) << label;
    EXPECT_EQ(client.setValue("k", "v", true, false), c.writeSucceeds) << label;
  }
}

TEST_F(PrefsManagerWrapperTest, ReadsHandBackTheWholeReplyAndSucceedOnceSent) {
  PrefsManagerWrapper client(&gateway, PanelInfo());
  for (const ReplyCase& c : kReplyCases) {
    const std::string label = c.reply.value_or("<null>");
    answerPrefs(host, "GetValue", c.reply);
    answerPrefs(host, "GetLocalConfigXmlPath", c.reply);
    answerPrefs(host, "ClearPrefCache", c.reply);
    // The old content has to vanish even when the reply is empty or null; a client that skipped
    // the assignment would leave "stale" behind.
    std::string value = "stale";
    EXPECT_TRUE(client.getValue("k", "1", value, false)) << label;
    EXPECT_EQ(value, c.reply.value_or("")) << label;
    std::string path = "stale";
    EXPECT_TRUE(client.getXeltConfigXmlPath(path)) << label;
    EXPECT_EQ(path, c.reply.value_or("")) << label;
    // True for "Failure" as well, because the reply to this request is not looked at.
    EXPECT_TRUE(client.clearPrefCache(false)) << label;
  }
  // Compared after the whole loop, so a reply left unfreed in any of the rounds, for any of the
  // three requests, would upset the balance.
  EXPECT_EQ(host.repliesFreed(), host.repliesHanded());
  EXPECT_EQ(host.badFrees(), 0);
}

TEST_F(PrefsManagerWrapperTest, ErrorTextOfTheServiceBecomesTheValue) {
  // The service has no separate error channel here: a caller who asked with default "0" receives
  // this markup as the value and true as the result.
  host.answer(kService, "GetValue", "<error>no such key</error>");
  PrefsManagerWrapper client(&gateway, PanelInfo());
  std::string value;
  EXPECT_TRUE(client.getValue("k", "0", value, false));
  EXPECT_EQ(value, "<error>no such key</error>");
}

// A request that would go out without its key, value or domain is not sent.
TEST_F(PrefsManagerWrapperTest, RequestsWithATextXmlCannotHoldAreNotSent) {
  // The byte E9 opens a three-byte sequence in UTF-8, but the string ends there, so the text is
  // not valid UTF-8.
  const std::string bad = "caf\xE9";
  PrefsManagerClientInfo badDomain = PanelInfo();
  badDomain.appID = bad;
  struct Case {
    const char* label;
    PrefsManagerClientInfo info;
    std::function<bool(PrefsManagerWrapper&)> call;
  };
  const std::vector<Case> cases = {
      {"setValue value", PanelInfo(),
       [&](PrefsManagerWrapper& c) { return c.setValue("k", bad, true, false); }},
      {"setValue key", PanelInfo(),
       [&](PrefsManagerWrapper& c) { return c.setValue(bad, "v", true, false); }},
      {"getValue key", PanelInfo(),
       [&](PrefsManagerWrapper& c) {
         // Preset to show that a request which cannot be built leaves the caller's variable alone,
         // unlike an empty reply, which clears it.
         std::string value = "kept";
         const bool sent = c.getValue(bad, "1", value, false);
         EXPECT_EQ(value, "kept");
         return sent;
       }},
      {"getValue default", PanelInfo(),
       [&](PrefsManagerWrapper& c) {
         std::string value;
         // The explicit length 3 is needed: built from the literal alone, the string would end at
         // the zero byte and be the harmless "a". XML has no way to write that character.
         return c.getValue("k", std::string("a\0b", 3), value, true);
       }},
      {"save domain", badDomain, [](PrefsManagerWrapper& c) { return c.save(true); }},
      {"clearPrefCache domain", badDomain,
       [](PrefsManagerWrapper& c) { return c.clearPrefCache(true); }},
      {"config path domain", badDomain,
       [](PrefsManagerWrapper& c) {
         std::string path;
         return c.getXeltConfigXmlPath(path);
       }},
  };
  // With "Success" prepared, a write that did go out would return true, so the false expected
  // below can only come from the refused request.
  host.answer(kService, "SetValue", "Success");
  host.answer(kService, "Save", "Success");
  for (const Case& c : cases) {
    PrefsManagerWrapper client(&gateway, c.info);
    EXPECT_FALSE(c.call(client)) << c.label;
    // Messages are not cleared between rows, so one sent by mistake would also fail the rows after
    // it.
    EXPECT_TRUE(host.messages().empty()) << c.label;
  }
}

TEST(PrefsManagerWrapperNoHostTest, WithoutAHostReadsAreEmptyAndWritesFail) {
  ExternalGatewayBase unregistered;
  // The cast gives both list entries the same pointer type; with a bare nullptr the list's element
  // type could not be deduced.
  for (ExternalGatewayBase* gateway : {&unregistered, static_cast<ExternalGatewayBase*>(nullptr)}) {
    PrefsManagerWrapper client(gateway, PanelInfo());
    std::string value = "stale";
    // True means that the request was built and handed on, not that anyone answered. The default
    // "1" does not appear either: the value becomes empty.
    EXPECT_TRUE(client.getValue("k", "1", value, false)) << (gateway ? "unregistered" : "null");
    EXPECT_EQ(value, "");
    EXPECT_FALSE(client.save(true));
    // The writes fail on the same empty reply, because it is not the success word.
    EXPECT_FALSE(client.setValue("k", "v", true, true));
    EXPECT_TRUE(client.clearPrefCache(true));
  }
}

TEST_F(PrefsManagerWrapperTest, SendMessageFromClientSendsThePayloadAsGiven) {
  host.answer(kService, "Custom", "done");
  const PrefsManagerClientInfo info = PanelInfo();
  PrefsManagerWrapper client(&gateway, info);
  std::string reply;
  // This method takes ready-made XML and skips the builder, so the payload must arrive unchanged,
  // and a message name that no other method uses works too.
  client.sendMessageFromClient("Custom", "<q7prefs><appID>x</appID></q7prefs>", reply);
  EXPECT_EQ(reply, "done");
  ASSERT_EQ(host.messages().size(), 1u);
  ExpectPrefsRequest(host.messages()[0], info, "Custom");
  EXPECT_EQ(host.messages()[0].xmlData, "<q7prefs><appID>x</appID></q7prefs>");
}

}  // namespace
