/*
 * Sends messages to the panel's processor by name and checks the answer, the messages that reach a
 * test host and the log lines. Each test sets the processor's state and the host's canned replies
 * first, then calls send and compares what was recorded. The tables run many cases inside one test
 * and expect the recorded messages and the log to hold the output of the latest send alone. The
 * Expect helpers check one kind of outgoing message field by field, so the tests need only say
 * which messages go out and in what order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "panel/download_test_support.h"
#include "panel/panel_test_support.h"

namespace {

using downloadtest::Line;
using downloadtest::Lines;
using downloadtest::Panel;
using paneltest::ExpectSentByPanel;
using Processor = TessalyAppBLMessageProcessor;
using hosting::HostMessage;
using Texts = std::vector<std::pair<std::string, std::string>>;

class StorageServiceTest : public paneltest::PanelTest {
 protected:
  // An absent optional means the host gives no reply at all, which is not the same as replying
  // with an empty text. The processor has to take it as "not running" and go on to launch.
  void answerIsAppRunning(const std::optional<std::string>& reply) {
    if (reply) {
      host.answer("", "isAppRunning", *reply);
    } else {
      host.answerNull("", "isAppRunning");
    }
  }
};

// Every field of a command-centre request but its payload.
void ExpectCommandCentreRequest(const HostMessage& m, const std::string& name,
                                const std::string& targetID, bool isAsync) {
  // The target is empty for requests the command centre carries out itself and "LIBS" for those it
  // passes on to the storage service.
  ExpectSentByPanel(m, targetID, name, isAsync, "CmdCtr", "");
}

// Synchronous, because launchStorageService needs the reply before it can choose between launching
// and connecting. The payload is the bare application name, not XML.
void ExpectIsAppRunning(const HostMessage& m) {
  ExpectCommandCentreRequest(m, "isAppRunning", "", false);
  EXPECT_EQ(m.xmlData, "ziradevarud");
}

// The texts are compared as an ordered list, so the order of the three elements counts as well as
// their values. The focus argument false is written as "0".
void ExpectLaunch(const HostMessage& m) {
  ExpectCommandCentreRequest(m, "launchApp", "", true);
  EXPECT_EQ(testhost::RootName(m.xmlData), "xmlData");
  EXPECT_EQ(testhost::ChildTexts(m.xmlData),
            (Texts{{"specifier", "ziradevarud"}, {"focus", "0"}, {"cmdLine", ""}}));
}

// Both ways to this message, a service found running and a service announcing itself, send the
// same document, so one check serves both.
void ExpectConnect(const HostMessage& m) {
  ExpectSentByPanel(m, "TessalyPanel_UI", "ConnectToStorageService", true);
  EXPECT_EQ(m.xmlData, "<data/>");
}

// Both message names go through the same table because SignInComplete calls
// ConnectToStorageServiceRequest with an empty payload and drops its answer.
TEST_F(StorageServiceTest, ConnectRequestLaunchesTheServiceOrTellsTheUiToConnect) {
  struct Case {
    const char* label;
    bool frozen;
    bool featureOn;
    std::optional<std::string> running;  // the command centre's reply to isAppRunning
    std::optional<std::string> launch;   // its reply to launchApp
    const char* answer;
    std::vector<std::string> sent;  // "isAppRunning", "launchApp", "ConnectToStorageService"
  };
  // The frozen and feature checks come before any question to the command centre, so a blocked
  // panel sends no message, not even isAppRunning.
  const std::vector<std::string> kNothing;
  // Of the replies tried, "1" alone counts as running: "true" and a missing reply both lead to a
  // launch. A refused launch still answers "Success", since launchStorageService returns true
  // whatever the launch gives.
  const std::vector<Case> cases = {
      {"frozen", true, true, "1", "1", "Failure", kNothing},
      {"feature off", false, false, "1", "1", "Failure", kNothing},
      {"frozen, feature off", true, false, "0", "1", "Failure", kNothing},
      {"running", false, true, "1", "1", "Success", {"isAppRunning", "ConnectToStorageService"}},
      {"not running", false, true, "0", "1", "Success", {"isAppRunning", "launchApp"}},
      {"running only for 1", false, true, "true", "1", "Success", {"isAppRunning", "launchApp"}},
      {"no reply",
       false,
       true,
       std::nullopt,
       std::nullopt,
       "Success",
       {"isAppRunning", "launchApp"}},
      {"launch refused", false, true, "0", "0", "Success", {"isAppRunning", "launchApp"}},
  };
  for (const std::string name : {"ConnectToStorageServiceRequest", "SignInComplete"}) {
    for (const Case& c : cases) {
      const std::string tag = name + " / " + c.label;
      processor().isPanelFrozen = c.frozen;
      // Assigns the whole word, so no other flag bit is set and the outcome depends on the feature
      // bit alone.
      processor().flags = c.featureOn ? Processor::kMoodshelfFeatureFlag : 0;
      // Replies are set even where no question is expected. The frozen case has "1" ready, so a
      // lost check would show up as a ConnectToStorageService message.
      answerIsAppRunning(c.running);
      if (c.launch) {
        host.answer("", "launchApp", *c.launch);
      } else {
        host.answerNull("", "launchApp");
      }

      // With a frozen panel the inner call gives "Failure", yet SignInComplete still answers
      // "Success".
      const std::string expectedAnswer = name == "SignInComplete" ? "Success" : c.answer;
      EXPECT_EQ(send(name, "<data><ignored>1</ignored></data>"), expectedAnswer) << tag;
      EXPECT_FALSE(lastAnswerOwned) << tag;

      const std::vector<HostMessage>& sent = host.messages();
      // Has to stop the test on a mismatch: the loop below indexes c.sent by the number of
      // messages sent and would read past its end.
      ASSERT_EQ(sent.size(), c.sent.size()) << tag;
      for (size_t i = 0; i < sent.size(); ++i) {
        if (c.sent[i] == "isAppRunning") ExpectIsAppRunning(sent[i]);
        if (c.sent[i] == "launchApp") ExpectLaunch(sent[i]);
        if (c.sent[i] == "ConnectToStorageService") ExpectConnect(sent[i]);
        // The helpers check the name too, but their failures do not say which case was running;
        // this one carries the tag.
        EXPECT_EQ(sent[i].message, c.sent[i]) << tag;
      }

      std::vector<Line> lines;
      // Logged before the call is passed on, so the line is there even when the panel may not use
      // the service.
      if (name == "SignInComplete") lines.push_back(Panel(30, "Inside SignInComplete"));
      // A refused request returns before its first log line, so an empty list of expected messages
      // also means no lines from the two inner methods.
      if (!c.sent.empty()) {
        lines.push_back(Panel(30, "Inside ConnectToStorageServiceRequest"));
        lines.push_back(Panel(30, "Inside launchStorageService"));
        if (c.sent.back() == "ConnectToStorageService") {
          lines.push_back(Panel(30, "StorageService already running"));
          lines.push_back(
              Panel(30, "StorageService already running, sending request to ui to connect"));
        } else {
          // An asynchronous launch counts as done whatever the reply.
          lines.push_back(Panel(30, "Launching StorageService"));
        }
      }
      // Comparing the whole log also proves that no "StorageService launch failed" line was
      // written.
      EXPECT_EQ(log, lines) << tag;
    }
  }
}

// Unlike the connect request, this handler has no frozen or feature check: with flags at 0 and the
// panel frozen the UI applet is still told. The payload "not xml" shows that it is not read.
TEST_F(StorageServiceTest, ServiceInitialisedTellsTheUiToConnectWhateverTheState) {
  for (const bool frozen : {false, true}) {
    processor().isPanelFrozen = frozen;
    processor().flags = 0;
    EXPECT_EQ(send("ziradevarud.service.Initialized", "not xml"), "Success") << frozen;
    ASSERT_EQ(host.messages().size(), 1u) << frozen;
    ExpectConnect(host.messages()[0]);
    EXPECT_EQ(log, (std::vector<Line>{Panel(30, "Inside OnStorageServiceInit")})) << frozen;
  }
}

TEST_F(StorageServiceTest, QueryResponseReachesTheUiBase64EncodedWhole) {
  struct Case {
    std::string payload;
    std::string encoded;
  };
  // The lengths show the padding. "x" is one byte, 01111000, split into 011110 (e) and 000000 (A)
  // and filled up with "==". The accented text is nine UTF-8 bytes and so gives twelve characters
  // without padding.
  const std::vector<Case> cases = {
      {"<result><lib id=\"1\">A &amp; B</lib></result>",
       "PHJlc3VsdD48bGliIGlkPSIxIj5BICZhbXA7IEI8L2xpYj48L3Jlc3VsdD4="},
      {"not xml <&", "bm90IHhtbCA8Jg=="},
      {"caf\xc3\xa9 \xe2\x9c\x93", "Y2Fmw6kg4pyT"},
      {"x", "eA=="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("ziradevarud.service.QueryResponse", c.payload), "Success") << c.payload;
    EXPECT_EQ(log, (std::vector<Line>{Panel(30, "Inside QueryResponseFromStorageService")}))
        << c.payload;
    ASSERT_EQ(host.messages().size(), 1u) << c.payload;
    const HostMessage& m = host.messages()[0];
    ExpectSentByPanel(m, "TessalyPanel_UI", "QueryResponseFromStorageService", true);
    EXPECT_EQ(testhost::RootName(m.xmlData), "xmldata") << c.payload;
    // Exactly one child is expected, so markup in the service's answer has not become elements of
    // the message.
    EXPECT_EQ(testhost::ChildElements(m.xmlData),
              (std::vector<testhost::XmlElement>{{"data", c.encoded, {}}}))
        << c.payload;
  }
}

// The encoder rejects empty input and logs that itself. The handler then returns before it builds
// a message, and the service still gets "Success".
TEST_F(StorageServiceTest, EmptyQueryResponseSendsNothing) {
  EXPECT_EQ(send("ziradevarud.service.QueryResponse", ""), "Success");
  EXPECT_TRUE(host.messages().empty());
  EXPECT_EQ(log, (std::vector<Line>{Panel(30, "Inside QueryResponseFromStorageService"),
                                    {40, "BriselUtils", "StringUtils",
                                     "Invalid arguments to utilEncodeDataInBase64."}}));
}

// Both texts go in unescaped. A case can therefore pass character references or real markup to the
// parser, and has to write &lt; where it wants the character itself.
std::string FerroxRequest(const std::string& type, const std::string& payload) {
  return "<data><requestType>" + type + "</requestType><requestPayload>" + payload +
         "</requestPayload></data>";
}

// The prefix `depth` times, each split by the next one: removing the inner
// one joins the halves of the one around it.
std::string NestedSuitePrefixes(int depth) {
  // With depth 1 the text is "ferrox.SuiteMesferrox.SuiteMessage.sage."; removing the inner prefix
  // leaves "ferrox.SuiteMessage.", and removing that leaves nothing.
  std::string text;
  for (int i = 0; i < depth; ++i) text += "ferrox.SuiteMes";
  text += "ferrox.SuiteMessage.";
  for (int i = 0; i < depth; ++i) text += "sage.";
  return text;
}

TEST_F(StorageServiceTest, RequestsAreForwardedToTheServiceWithoutTheSuitePrefix) {
  struct Case {
    std::string payload;
    std::string name;
    std::string forwarded;
  };
  // The prefix goes wherever it stands, but only in its exact case. At depth 40000 the nested text
  // is 800,020 characters long, which removeSuitePrefixes handles in one pass; searching again
  // from the start after each removal would take far longer. The wrapped payload shows that
  // requestType is found at any depth and that a missing requestPayload is forwarded as an empty
  // text.
  const std::vector<Case> cases = {
      {FerroxRequest("ferrox.SuiteMessage.getLibraries", "&lt;q id=\"1\"/&gt;"), "getLibraries",
       "<q id=\"1\"/>"},
      {FerroxRequest("ferrox.SuiteMessage.ferrox.SuiteMessage.sync", "p"), "sync", "p"},
      {FerroxRequest("libs.query", "p"), "libs.query", "p"},
      {FerroxRequest("a.ferrox.SuiteMessage.b", ""), "a.b", ""},
      // Removing the inner prefix joins its neighbours into another one.
      {FerroxRequest("ferrox.SuiteMesferrox.SuiteMessage.sage.list", "p"), "list", "p"},
      {FerroxRequest("FERROX.SuiteMessage.x", "p"), "FERROX.SuiteMessage.x", "p"},
      {FerroxRequest(NestedSuitePrefixes(40000) + "list", "p"), "list", "p"},
      {"<wrap><data><requestType>ferrox.SuiteMessage.open</requestType></data></wrap>", "open", ""},
      // Only the text is forwarded; markup inside requestPayload is lost.
      {FerroxRequest("ferrox.SuiteMessage.put", "<a>one</a><b>two</b>"), "put", "onetwo"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("SendMessageToFerrox", c.payload), "Success") << c.payload;
    ASSERT_EQ(host.messages().size(), 1u) << c.payload;
    const HostMessage& m = host.messages()[0];
    ExpectCommandCentreRequest(m, c.name, "LIBS", true);
    EXPECT_EQ(m.xmlData, c.forwarded) << c.payload;
    ASSERT_FALSE(log.empty()) << c.payload;
    // Written before the payload is parsed, so it comes first whatever is logged after it.
    EXPECT_EQ(log[0], Panel(30, "Inside SendMessageToFerrox")) << c.payload;
  }
}

TEST_F(StorageServiceTest, RequestsWithoutARequestTypeSendNothing) {
  // The first three payloads end with an empty name, which passes both name checks and is then
  // refused by the client. The last two are not XML, so the handler returns before it looks at a
  // name; that is why the one mentioning launchApp is not a "Failure".
  for (const std::string& payload :
       {FerroxRequest("", "p"), FerroxRequest("ferrox.SuiteMessage.", "p"),
        std::string("<data><requestPayload>p</requestPayload></data>"),
        std::string("requestType=launchApp"), std::string()}) {
    EXPECT_EQ(send("SendMessageToFerrox", payload), "Success") << payload;
    EXPECT_TRUE(host.messages().empty()) << payload;
    ASSERT_FALSE(log.empty()) << payload;
    EXPECT_EQ(log[0], Panel(30, "Inside SendMessageToFerrox")) << payload;
  }
}

TEST_F(StorageServiceTest, RequestsNamingTheCommandCentresOwnCommandsAreRefused) {
  // Escaped, so the parser hands it back as the text of requestPayload: a document with the same
  // three elements a real launch request carries. The refusal rests on the name alone, whatever
  // the payload holds.
  const char* const kLaunch =
      "&lt;xmlData&gt;&lt;specifier&gt;/bin/sh&lt;/specifier&gt;&lt;focus&gt;1&lt;/focus&gt;"
      "&lt;cmdLine&gt;-c id&lt;/cmdLine&gt;&lt;/xmlData&gt;";
  struct Case {
    std::string type;
    std::string refused;  // the name as logged
  };
  // Names are compared in folded form but logged as received, less the prefix. U+017F folds to
  // "s", so the first such name compares as "isapprunning"; U+FB06 folds to "st", which gives
  // "isappinstalled". The "xelt.cmdcntr." names are refused by their beginning, whatever follows
  // it.
  const std::vector<Case> cases = {
      {"launchApp", "launchApp"},
      {"ferrox.SuiteMessage.launchApp", "launchApp"},
      {"ferrox.SuiteMesferrox.SuiteMessage.sage.launchApp", "launchApp"},
      {"LAUNCHAPP", "LAUNCHAPP"},
      {"isAppRunning", "isAppRunning"},
      {"isAppInstalled", "isAppInstalled"},
      {"getAppPath", "getAppPath"},
      {"ferrox.SuiteMessage.getProcessId", "getProcessId"},
      {"XELT.CmdCntr.registerMsg", "XELT.CmdCntr.registerMsg"},
      {"xelt.cmdcntr.anything", "xelt.cmdcntr.anything"},
      // Letters whose upper or lower case is a command's, and wide or
      // compatibility forms of them.
      {"i\u017FAppRunning", "i\u017FAppRunning"},
      {"\u0131sAppInstalled", "\u0131sAppInstalled"},
      {"\u0130sAppRunning", "\u0130sAppRunning"},
      {"getAppPat\uFF48", "getAppPat\uFF48"},
      {"isAppIn\uFB06alled", "isAppIn\uFB06alled"},
      {"\uFF58elt.cmdcntr.registerMsg", "\uFF58elt.cmdcntr.registerMsg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("SendMessageToFerrox", FerroxRequest(c.type, kLaunch)), "Failure") << c.type;
    EXPECT_TRUE(host.messages().empty()) << c.type;
    EXPECT_EQ(
        log,
        (std::vector<Line>{
            Panel(30, "Inside SendMessageToFerrox"),
            Panel(20, "WARN: " + c.refused + " is a command centre request and is not forwarded")}))
        << c.type;
  }
}

// The plain-name check runs before the command check, so even a padded launchApp gets this
// warning. Its text leaves the name out, which keeps control characters out of the log.
TEST_F(StorageServiceTest, RequestTypesThatAreNotPlainNamesAreRefused) {
  // Written as they stand in the payload; the parser turns the references
  // into the characters themselves.
  const std::vector<std::string> types = {
      " launchApp",
      "\tgetAppPath",
      "\n  launchApp\n",
      "launchApp&#13;",
      "ferrox.SuiteMessage. isAppRunning",
      "libs query",
      "libs.query&#x7f;",
      "&#x85;getProcessId",
      "launchApp&#x9b;",
      "launchApp&#xa0;",
      "&#x2028;launchApp",
      "&#x200b;launchApp",
      "&#xfeff;launchApp",
      "launch&#x3000;App",
  };
  // The characters may stand at the start, at the end or inside, and a name that resembles no
  // command, such as "libs query", is refused as well. Zero-width characters count too, although
  // they show nothing on screen.
  for (const std::string& type : types) {
    EXPECT_EQ(send("SendMessageToFerrox", FerroxRequest(type, "p")), "Failure") << type;
    EXPECT_TRUE(host.messages().empty()) << type;
    EXPECT_EQ(log,
              (std::vector<Line>{
                  Panel(30, "Inside SendMessageToFerrox"),
                  Panel(20, "WARN: a request type that is not a plain name is not forwarded")}))
        << type;
  }
}

// Command names have to match as a whole, so "launchAppLibrary" passes, and the namespace includes
// its final dot, so "xelt.cmdcntrx" passes. Letters outside ASCII are no ground for refusal.
TEST_F(StorageServiceTest, StorageServiceRequestsResembleCommandsWithoutBeingRefused) {
  for (const std::string type :
       {"launchAppLibrary", "xelt.cmdcntrx", "getAppPaths", "libs.\xc3\xa9tag\xc3\xa8re"}) {
    EXPECT_EQ(send("SendMessageToFerrox", FerroxRequest(type, "p")), "Success") << type;
    ASSERT_EQ(host.messages().size(), 1u) << type;
    // The name goes out as it was written; the folded form serves the comparison only.
    ExpectCommandCentreRequest(host.messages()[0], type, "LIBS", true);
  }
}

}  // namespace
