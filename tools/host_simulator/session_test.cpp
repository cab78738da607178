/*
 * Feeds session texts to the reader and checks the resulting Session or the exact error. Most
 * tests go through Read(), which parses from memory, so no files are needed. The first two cover
 * good sessions: message defaults, then peers and expectations. The table of bad sessions pins
 * each message with its line, and the last test takes the file path up to the failed read.
 */
#include "tools/host_simulator/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hostsim {
namespace {

// The fixed names show up in the results: errors start with "s.xml", and relative file names end
// up under "/base". The named files are not opened by the reader, so they need not exist.
bool Read(const std::string& text, Session& session, std::string& error) {
  return ReadSessionText(text, "s.xml", "/base", session, error);
}

// The first command gives only a message and xmlData, so its other fields show the defaults. The
// second overrides some of them, which proves that written fields are left alone.
TEST(SessionTest, CommandsTakeHostDefaultsForFieldsLeftOut) {
  Session session;
  std::string error;
  ASSERT_TRUE(Read(R"(<session>
  <CommandLineArguments><appletID>P_BL</appletID><appletVersion>2.0</appletVersion>
    <appletInstanceID>inst-7</appletInstanceID></CommandLineArguments>
  <messages>
    <command name="first"><message>Init</message><xmlData><data a="1"/></xmlData></command>
    <command><message>OnUIQuit</message><xmlData>ui-1</xmlData><isAsync>true</isAsync>
      <sourceID>Other</sourceID><targetType>Container</targetType></command>
  </messages>
</session>)",
                   session, error))
      << error;
  // An ASSERT and not an EXPECT, because the lines below index into the vector and must not run if
  // it is too short.
  ASSERT_EQ(session.steps.size(), 2u);
  const HostMessage& first = session.steps[0].message;
  EXPECT_EQ(session.steps[0].name, "first");
  EXPECT_EQ(first.targetType, "Applet");
  // The target comes from this session's <CommandLineArguments>, not from the built-in start-up
  // text, whose appletID is TessalyPanel_BL.
  EXPECT_EQ(first.targetID, "P_BL");
  EXPECT_EQ(first.targetVersion, "2.0");
  EXPECT_EQ(first.targetInstanceID, "inst-7");
  EXPECT_EQ(first.sourceID, "TessalyPanel_UI");
  EXPECT_EQ(first.sourceInstanceID, "ui-1");
  EXPECT_EQ(first.requestID, "req-1");
  // Markup inside <xmlData> is kept as markup, while the second command's plain "ui-1" comes
  // through as bare text.
  EXPECT_EQ(first.xmlData, "<data a=\"1\"/>");
  // applyDefaults does not handle flags, so these two values are the initial ones of HostMessage.
  EXPECT_TRUE(first.enableLog);
  EXPECT_FALSE(first.isAsync);
  const HostMessage& second = session.steps[1].message;
  EXPECT_EQ(second.xmlData, "ui-1");
  EXPECT_TRUE(second.isAsync);
  EXPECT_EQ(second.sourceID, "Other");
  EXPECT_EQ(second.targetType, "Container");
  // Searches for a part only, since the serialized element also keeps the blanks and line breaks
  // of the input.
  EXPECT_NE(session.startupArguments.find("<appletID>P_BL</appletID>"), std::string::npos);
}

// Covers the peer settings and the kinds of expectation in one session with a single message, so
// step 1 is that message and step 2 is finalize.
TEST(SessionTest, ReadsPeersAndExpectations) {
  Session session;
  std::string error;
  ASSERT_TRUE(Read(R"(<session>
  <peers>
    <fileSync>off</fileSync>
    <profile accessToken="tok"/>
    <localConfig path="cfg.xml"/>
    <dictionary path="/abs/dict.txt"/>
    <preferences><pref key="k">v</pref></preferences>
    <answer targetID="X" message="M"><r>1</r></answer>
    <answer targetID="Y" noReply="true"/>
  </peers>
  <messages><command name="go"><message>M</message></command></messages>
  <expectations>
    <answer step="go">Success</answer>
    <sent targetID="X" message="M" step="1" count="2"><payload path="//a">b</payload>
      <payload path="//c" present="false"/></sent>
    <notSent message="Z" step="finalize"/>
    <preference key="k" present="false"/>
    <log level="30" component="C" step="initialize">text</log>
  </expectations>
</session>)",
                   session, error))
      << error;
  const PeerSettings& peers = session.peers;
  EXPECT_EQ(peers.fileSync, "off");
  EXPECT_EQ(peers.accessToken, "tok");
  // The relative path is joined to the directory passed by Read(), and the absolute one below is
  // left unchanged.
  EXPECT_EQ(peers.localConfigPath, "/base/cfg.xml");
  EXPECT_EQ(peers.dictionaryPath, "/abs/dict.txt");
  ASSERT_EQ(peers.preferences.size(), 1u);
  // The <pref> names no appID.
  EXPECT_EQ(peers.preferences[0].appID, kPanelPrefsAppID);
  ASSERT_EQ(peers.answers.size(), 2u);
  EXPECT_EQ(peers.answers[0].reply, "<r>1</r>");
  EXPECT_TRUE(peers.answers[1].noReply);

  ASSERT_EQ(session.expectations.size(), 5u);
  // Found by the command name "go", whereas the <sent> that follows gives its step as the number
  // 1.
  EXPECT_EQ(session.expectations[0].step, 1);
  const Expectation& sent = session.expectations[1];
  EXPECT_EQ(sent.count, 2);
  ASSERT_EQ(sent.payload.size(), 2u);
  // The first payload check has no present attribute and compares the value "b". The second has
  // one, so it tests presence only, and here that the path selects nothing.
  EXPECT_FALSE(sent.payload[0].onlyPresence);
  EXPECT_TRUE(sent.payload[1].onlyPresence);
  EXPECT_FALSE(sent.payload[1].present);
  // <notSent> is stored as an expectation of zero matching messages.
  EXPECT_EQ(session.expectations[2].count, 0);
  EXPECT_EQ(session.expectations[2].step, 2);  // finalize follows the one message
  EXPECT_FALSE(session.expectations[3].present);
  // "initialize" maps to step 0, ahead of the messages.
  EXPECT_EQ(session.expectations[4].step, 0);
  EXPECT_EQ(session.expectations[4].level, 30);
}

struct BadSession {
  std::string text;
  std::string error;  // the whole message, line included
};

// Many inputs put a line break right before the faulty element, so the expected line is 2 and a
// reader that reported the root's line would fail. The empty text has no line to name, and its
// message goes without one.
TEST(SessionTest, RefusesMalformedSessionsNamingTheLine) {
  const std::vector<BadSession> cases = {
      {"", "s.xml: not a well-formed session file: empty document"},
      {"<session>\n<messages>\n</session>",
       "s.xml:3: not a well-formed session file: Opening and ending tag mismatch: messages line 2 "
       "and session"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE session [<!ENTITY a \"b\">]>\n<session/>",
       "s.xml:2: not a well-formed session file: documents with a DTD are not accepted"},
      {"<other/>", "s.xml:1: the root element must be <session>, not <other>"},
      {"<session>\n  <mesages/>\n</session>", "s.xml:2: unknown element <mesages> in <session>"},
      {"<session><messages>\n<command><xmlData/></command></messages></session>",
       "s.xml:2: the command has no <message>"},
      {"<session><messages>\n<command><message>A</message><isAsync>yes</isAsync></command>"
       "</messages></session>",
       "s.xml:2: <isAsync> must be \"true\" or \"false\""},
      {"<session><messages><command><message>A</message>\n<message>B</message></command>"
       "</messages></session>",
       "s.xml:2: <message> is given twice in this command"},
      {"<session>stray</session>", "s.xml:1: unexpected text in <session>"},
      {"<session><messages><command><message>A</message></command></messages>\n"
       "<expectations><answer step=\"2\"/></expectations></session>",
       "s.xml:2: step \"2\" is neither a message number from 1 to 1, a command name, "
       "\"initialize\" nor \"finalize\""},
      {"<session><expectations>\n<answer step=\"initialize\"/></expectations></session>",
       "s.xml:2: an answer belongs to a message step"},
      {"<session><expectations>\n<sent step=\"initialize\"/></expectations></session>",
       "s.xml:2: <sent> needs a targetID or a message"},
      {"<session><expectations>\n<sent message=\"M\" count=\"two\"/></expectations></session>",
       "s.xml:2: attribute count must be a number, not \"two\""},
      {"<session><expectations><sent message=\"M\">\n<payload>x</payload></sent>"
       "</expectations></session>",
       "s.xml:2: <payload> needs a path"},
      {"<session><peers>\n<localConfig/></peers></session>", "s.xml:2: <localConfig> needs a path"},
      {"<session><peers><preferences>\n<pref>v</pref></preferences></peers></session>",
       "s.xml:2: <pref> needs a key"},
      {"<session>\n<CommandLineArguments/><CommandLineArguments/></session>",
       "s.xml:2: <CommandLineArguments> is given twice"},
  };
  // Session and error are new in each round, so no message can carry over from the case before.
  // The input is printed on failure to show which row broke.
  for (const BadSession& c : cases) {
    Session session;
    std::string error;
    EXPECT_FALSE(Read(c.text, session, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The read fails before any XML is parsed, so the message has the path but no line. Its last part
// is the system's own text for a file that does not exist.
TEST(SessionTest, MissingFileIsReportedWithItsPath) {
  Session session;
  std::string error;
  EXPECT_FALSE(ReadSessionFile("/nonexistent/dir/s.xml", session, error));
  EXPECT_EQ(error,
            "/nonexistent/dir/s.xml: cannot read the session file: No such file or directory");
}

}  // namespace
}  // namespace hostsim
