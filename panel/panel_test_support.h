// Test support for the panel: a host that has started the library through its
// exported entry points and delivers messages to it as the host would.
#ifndef TESSALY_PANEL_PANEL_TEST_SUPPORT_H_
#define TESSALY_PANEL_PANEL_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "include/tessaly_app_bl.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "testing/envelope.h"
#include "testing/fake_host.h"
#include "testing/xml_children.h"

namespace paneltest {

inline constexpr const char kAppletDir[] = "/opt/host/applets/TessalyPanel";
inline constexpr const char kInstance[] = "panel-inst";
inline constexpr const char kUiInstance[] = "ui-1";

inline std::string StartupArguments(const std::string& appletDir = kAppletDir) {
  return "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
         "<appletVersion>1.0</appletVersion><appletInstanceID>" +
         std::string(kInstance) + "</appletInstanceID><appletDIR>" + appletDir +
         "</appletDIR><isHighDPI>0</isHighDPI></CommandLineArguments>";
}

// The panel's own identity, as the source of every message it sends.
inline testhost::Envelope FromPanel() {
  return testhost::Envelope().from("TessalyPanel_BL", "1.0", kInstance);
}

// The whole envelope of a message the panel sends: to an applet's any
// instance by default, or to another target type such as the command centre.
inline testhost::Envelope SentByPanel(const std::string& targetID, const std::string& name,
                                      bool isAsync, const std::string& targetType = "Applet",
                                      const std::string& targetVersion = "1.0") {
  return FromPanel().to(targetType, targetID, targetVersion, "").named(name).async(isAsync);
}

// Checks every field of a message the panel sent but its payload.
inline void ExpectSentByPanel(const hosting::HostMessage& m, const std::string& targetID,
                              const std::string& name, bool isAsync,
                              const std::string& targetType = "Applet",
                              const std::string& targetVersion = "1.0") {
  EXPECT_EQ(testhost::EnvelopeMismatches(
                m, SentByPanel(targetID, name, isAsync, targetType, targetVersion)),
            "")
      << name;
}

// A log line as the host received it, without the two empty fields.
struct Line {
  int level;
  std::string module;
  std::string component;
  std::string message;
  bool operator==(const Line& o) const {
    return level == o.level && module == o.module && component == o.component &&
           message == o.message;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << l.level << " " << l.module << "/" << l.component << ": " << l.message;
}
inline Line Panel(int level, const std::string& message) {
  return {level, "TessalyAppBL", "TESSALY_PANEL", message};
}
inline Line XmlQueryMiss(const std::string& query) {
  return {20, "BriselUtils", "XMLParser",
          "Node count < 0 in stringValueForXQuery for query - " + query};
}

inline std::vector<Line> Lines(const testhost::FakeHost& host) {
  std::vector<Line> out;
  for (const testhost::LogLine& l : host.logLines()) {
    out.push_back({l.level, l.module, l.component, l.message});
  }
  return out;
}

// Writes `config` as the local configuration file into a new folder under
// /tmp and has `host` answer the panel's question for the file's path with it.
// The folder, for the test to remove; empty, with nothing written or answered,
// when none could be made.
inline std::string ServeLocalConfig(testhost::FakeHost& host, const std::string& config) {
  char pattern[] = "/tmp/panelcfgXXXXXX";
  if (mkdtemp(pattern) == nullptr) return "";
  const std::string folder = pattern;
  const std::string path = folder + "/Q7Config.xml";
  std::ofstream(path) << config;
  host.answer("Q7Prefs_CoreExt", "GetLocalConfigXmlPath", "<output>" + path + "</output>");
  return folder;
}

// Starts each test from the library state of a new process, whether the
// binary runs one test or all of them.
class FreshProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override { TessalyAppBLMessageProcessor::ReplaceInstanceForTesting(); }
};

// A processor started by the host; each test starts fresh.
class PanelTest : public FreshProcessorTest {
 protected:
  // Override to give the host answers before the library starts.
  virtual void prepareHost() {}

  void SetUp() override {
    FreshProcessorTest::SetUp();
    prepareHost();
    ASSERT_EQ(initialize(StartupArguments().c_str(), host.table()), 0);
    host.clearMessages();
    host.clearLogLines();
  }

  TessalyAppBLMessageProcessor& processor() { return *TessalyAppBLMessageProcessor::GetInstance(); }

  // Delivers a message from the UI applet and returns the answer text; the
  // answer is freed through its slot when it came with one.
  std::string deliver(const std::string& name, const std::string& payload,
                      const std::string& sourceInstance = kUiInstance) {
    const hosting::HostMessage m =
        testhost::UiToPanelMessage(name, payload, sourceInstance, kInstance);
    MessageStruct record = m.toStruct();
    FreeOutputFn slot = nullptr;
    const char* answer = processMessage(&record, &slot);
    std::string text = answer != nullptr ? answer : "<null answer>";
    lastAnswerOwned = slot != nullptr;
    if (slot != nullptr) slot(answer);
    return text;
  }

  // Delivers a message with a fresh record of what the host receives, and
  // keeps the log of that delivery alone in `log` (later payload reads by the
  // test may log too).
  std::string send(const std::string& name, const std::string& payload) {
    host.clearMessages();
    host.clearLogLines();
    const std::string answer = deliver(name, payload);
    log = Lines(host);
    return answer;
  }

  // Every message the host received, in order, each as `describe` gives it.
  std::vector<std::string> road(std::string (*describe)(const hosting::HostMessage&)) const {
    std::vector<std::string> out;
    for (const hosting::HostMessage& m : host.messages()) out.push_back(describe(m));
    return out;
  }

  // The first message the host received with this name.
  hosting::HostMessage sent(const std::string& name) const {
    for (const hosting::HostMessage& m : host.messages()) {
      if (m.message == name) return m;
    }
    ADD_FAILURE() << "not sent: " << name;
    return {};
  }

  // The panel's own log lines (component "TESSALY_PANEL"), formatted.
  std::vector<std::string> panelLog(int level = -1) const {
    std::vector<std::string> out;
    for (const testhost::LogLine& line : host.logLines()) {
      if (line.component == "TESSALY_PANEL" && (level < 0 || line.level == level)) {
        out.push_back(line.message);
      }
    }
    return out;
  }

  testhost::FakeHost host;
  bool lastAnswerOwned = false;
  std::vector<Line> log;
};

}  // namespace paneltest

#endif  // TESSALY_PANEL_PANEL_TEST_SUPPORT_H_
