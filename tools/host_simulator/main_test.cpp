// Runs the tessaly_host program itself: its failure paths and its account of
// the reply buffers, against the real shared object and a deliberately faulty
// stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A run that does not end within two minutes gives status 124.
RunResult RunHost(const std::vector<std::string>& args) {
  std::string command = "timeout 120 " + Quote(TESSALY_HOST_BINARY);
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, read);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Per process, so that build trees testing at the same time do not collide.
std::string TempPath(const std::string& name) {
  return testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

std::string WriteSession(const std::string& name, const std::string& text) {
  const std::string path = TempPath(name);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return path;
}

const char kTwoSteps[] = R"(<session>
  <messages>
    <command name="unknown"><message>NoSuchMessage</message><xmlData><data/></xmlData></command>
    <command name="view"><message>ShowView</message><xmlData><data/></xmlData></command>
  </messages>
  <expectations>
    <answer step="unknown"></answer>
    <answer step="view">Success</answer>
    <log step="unknown" level="20" component="ProcessMessageManager">WARN: NoSuchMessage message is not defined</log>
    <sent targetType="CmdCtr" message="XELT.CmdCntr.registerMsg" step="initialize" count="1"/>
  </expectations>
</session>
)";

struct CliCase {
  std::string name;
  std::vector<std::string> args;
  int status;
  std::string output;  // must occur in the output
};

// Runs the host once per case and checks its exit status and that its output
// holds the case's text.
void ExpectCliCases(const std::vector<CliCase>& cases) {
  for (const CliCase& c : cases) {
    const RunResult result = RunHost(c.args);
    EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.output;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << c.name << "\n" << result.output;
  }
}

TEST(TessalyHostTest, BadArgumentsAndInputFilesFailWithAClearLine) {
  const std::string lib = TESSALY_SHARED_OBJECT;
  const std::string good = WriteSession("hostsim_good.xml", kTwoSteps);
  const std::string malformed =
      WriteSession("hostsim_malformed.xml", "<session>\n  <messages>\n    <command>\n</session>\n");
  const std::string unknown =
      WriteSession("hostsim_unknown.xml", "<session>\n\n  <peer/>\n</session>\n");
  const std::string badPrefs = WriteSession("hostsim_bad_prefs.xml", "<prefs/>");
  const std::vector<CliCase> cases = {
      {"no session", {}, 2, "tessaly_host: no session file given\nusage: tessaly_host"},
      {"two sessions", {good, good}, 2, "more than one session file given"},
      {"unknown option", {"--frobnicate", good}, 2, "unknown option --frobnicate"},
      {"missing value", {good, "--library"}, 2, "--library needs a value"},
      {"value on a flag", {"--verbose=yes", good}, 2, "--verbose takes no value"},
      {"reset without file", {"--reset-prefs", good}, 2, "--reset-prefs needs --prefs"},
      {"verbose and quiet", {"--verbose", "--quiet", good}, 2, "exclude each other"},
      {"help", {"--help"}, 0, "--prefs FILE"},
      {"missing session",
       {"--library", lib, "/nonexistent/session.xml"},
       3,
       "tessaly_host: /nonexistent/session.xml: cannot read the session file: No such file"},
      {"malformed session",
       {"--library", lib, malformed},
       3,
       malformed + ":4: not a well-formed session file: Opening and ending tag mismatch"},
      {"unknown element",
       {"--library", lib, unknown},
       3,
       unknown + ":3: unknown element <peer> in <session>"},
      {"malformed preferences",
       {"--library", lib, "--prefs", badPrefs, good},
       3,
       badPrefs + ":1: the root element of a preferences file must be <preferences>"},
      {"missing dictionary",
       {"--library", lib, "--dictionary", "/nonexistent/d.txt", good},
       3,
       "/nonexistent/d.txt: cannot read the dictionary"},
      {"missing library",
       {"--library", "/nonexistent/lib.so", good},
       4,
       "tessaly_host: cannot load /nonexistent/lib.so"},
  };
  ExpectCliCases(cases);
}

// A FIFO or a folder given as an input file: refused at once, never waited
// on (a FIFO without a writer stopped the run for good).
TEST(TessalyHostTest, InputFilesThatAreNotRegularFilesAreRefused) {
  const std::string lib = TESSALY_SHARED_OBJECT;
  const std::string good = WriteSession("hostsim_regular_good.xml", kTwoSteps);
  const std::string fifo = TempPath("hostsim_fifo");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = testing::TempDir();
  const std::vector<CliCase> cases = {
      {"FIFO session",
       {"--library", lib, fifo},
       3,
       fifo + ": cannot read the session file: not a regular file"},
      {"folder session",
       {"--library", lib, folder},
       3,
       folder + ": cannot read the session file: not a regular file"},
      {"FIFO preferences",
       {"--library", lib, "--prefs", fifo, good},
       3,
       fifo + ": cannot read the preferences file: not a regular file"},
      {"folder preferences",
       {"--library", lib, "--prefs", folder, good},
       3,
       folder + ": cannot read the preferences file: not a regular file"},
      {"FIFO dictionary",
       {"--library", lib, "--dictionary", fifo, good},
       3,
       fifo + ": cannot read the dictionary: not a regular file"},
      {"folder dictionary",
       {"--library", lib, "--dictionary", folder, good},
       3,
       folder + ": cannot read the dictionary: not a regular file"},
  };
  ExpectCliCases(cases);
  std::remove(fifo.c_str());
}

TEST(TessalyHostTest, PassingSessionExitsZero) {
  const std::string good = WriteSession("hostsim_pass.xml", kTwoSteps);
  const RunResult result = RunHost({"--library", TESSALY_SHARED_OBJECT, good});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("result: passed (4 expectations met)"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("TessalyPanel_UI -> TessalyPanel_BL: NoSuchMessage"),
            std::string::npos)
      << result.output;
}

TEST(TessalyHostTest, EachFailedExpectationGetsItsLineAndANonZeroExit) {
  const std::string session = WriteSession("hostsim_fail.xml", R"(<session>
  <messages><command><message>ShowView</message><xmlData><data/></xmlData></command></messages>
  <expectations>
    <answer step="1">Failure</answer>
    <sent targetID="TessalyPanel_UI" message="StartDownload"/>
    <preference key="anyAssetDownloadedYet">true</preference>
    <answer step="1">Success</answer>
  </expectations>
</session>
)");
  const RunResult result = RunHost({"--quiet", "--library", TESSALY_SHARED_OBJECT, session});
  EXPECT_EQ(result.status, 1) << result.output;
  for (const char* line :
       {"FAIL  answer of step 1 (ShowView) is \"Failure\" (line 4): it was \"Success\"",
        "FAIL  StartDownload to TessalyPanel_UI (line 5): nothing of the kind was sent",
        "FAIL  preference com.pelmora.qir.tessaly anyAssetDownloadedYet is \"true\" at the end "
        "(line 6): it is not set",
        "result: FAILED (3 of 4 expectations failed, 0 reply-buffer faults)"}) {
    EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
  }
  // Quiet: the passing check and the trace are not printed.
  EXPECT_EQ(result.output.find("ok "), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("== step"), std::string::npos) << result.output;
}

TEST(TessalyHostTest, ReplyBufferFaultsOfTheLibraryFailTheRun) {
  struct FaultCase {
    std::string message;
    std::string fault;  // empty: no fault
  };
  const std::vector<FaultCase> cases = {
      {"Fine", ""},
      {"Leak", "FAIL  reply never freed: step 1, TessalyPanel_UI Leak"},
      {"FreeTwice", "FAIL  reply freed twice: step 1, TessalyPanel_UI FreeTwice"},
      {"NullAnswer", "FAIL  step 1 (NullAnswer): processMessage returned a null answer"},
  };
  for (const FaultCase& c : cases) {
    const std::string session =
        WriteSession("hostsim_fault.xml", "<session><messages><command><message>" + c.message +
                                              "</message></command></messages>"
                                              "</session>");
    const RunResult result = RunHost({"--library", TESSALY_FAKE_PLUGIN, session});
    EXPECT_EQ(result.status, c.fault.empty() ? 0 : 1) << c.message << "\n" << result.output;
    if (!c.fault.empty()) {
      EXPECT_NE(result.output.find(c.fault), std::string::npos) << c.message << "\n"
                                                                << result.output;
    }
  }
}

TEST(TessalyHostTest, LogLinesAreFormattedAndSecretsMasked) {
  const std::string session =
      WriteSession("hostsim_log.xml",
                   "<session><messages><command><message>Fine</message><xmlData>"
                   "<x><AccessToken>plain-secret-42</AccessToken></x></xmlData></command>"
                   "</messages></session>");
  const RunResult result = RunHost({"--verbose", "--library", TESSALY_FAKE_PLUGIN, session});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("log 30 FakePlugin/FAKE: token is bearer ****, count 7"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("<AccessToken>****</AccessToken>"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("fake-secret-123"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("plain-secret-42"), std::string::npos) << result.output;
}

TEST(TessalyHostTest, PreferencesPersistAcrossRunsOnlyThroughTheFile) {
  const std::string prefs = TempPath("hostsim_runs_prefs.xml");
  std::remove(prefs.c_str());
  const std::string examples = TESSALY_EXAMPLES_DIR;
  const std::string lib = TESSALY_SHARED_OBJECT;
  RunResult first =
      RunHost({"--quiet", "--library", lib, "--prefs", prefs, examples + "/first_download.xml"});
  ASSERT_EQ(first.status, 0) << first.output;
  RunResult later =
      RunHost({"--quiet", "--library", lib, "--prefs", prefs, examples + "/later_session.xml"});
  EXPECT_EQ(later.status, 0) << later.output;
  RunResult reset = RunHost({"--quiet", "--library", lib, "--prefs", prefs, "--reset-prefs",
                             examples + "/later_session.xml"});
  EXPECT_EQ(reset.status, 1) << reset.output;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Sizes that took the library minutes when it did work quadratic in them:
// a local configuration of 20,000 host redirections, read inside
// initialize, and a download limit of 300,000 placeholders.
TEST(TessalyHostTest, LargeConfigurationAndPlaceholderTextsRunThroughTheLibrary) {
  std::string links;
  for (int i = 0; i < 20000; ++i) {
    const std::string n = std::to_string(i);
    links += "<link><from>h" + n + ".test</from><to>n" + n + ".test</to></link>\n";
  }
  const std::string config =
      WriteSession("hostsim_large_config.xml",
                   "<Q7Config><config><namespace name=\"xelt.panel.tessaly\">\n"
                   "  <property name=\"moodshelfStageStorageHostName\">\n"
                   "    storage.site.test\n"
                   "  </property>\n"
                   "</namespace></config><redirections><hostRedirections>\n" +
                       links + "</hostRedirections></redirections></Q7Config>\n");
  const std::string dictionary =
      WriteSession("hostsim_large_dictionary.txt",
                   "$$$/XELT/TessalyPanel/DownloadLimitDlgHeader=Limit {0}\n"
                   "$$$/XELT/TessalyPanel/DownloadLimitDlgDesc={0} until {1}\n");
  const std::string session = WriteSession(
      "hostsim_large_session.xml",
      "<session><messages>"
      "<command name=\"init\"><message>Init</message><xmlData><data/></xmlData></command>"
      "<command name=\"limit\"><message>ErrorDownloadLimitReached</message><xmlData>"
      "<xmldata><limit>" +
          Repeated("{1}", 300000) +
          "</limit><date/></xmldata></xmlData></command>"
          "</messages><expectations>"
          "<sent targetID=\"TessalyPanel_UI\" message=\"INIT\" step=\"init\" count=\"1\">"
          "<payload path=\"/xmldata/storageHostName\">storage.site.test</payload></sent>"
          "<sent targetID=\"TessalyPanel_UI\" message=\"DownloadLimitReachedDialog\" "
          "step=\"limit\" count=\"1\">"
          "<payload path=\"string-length(/xmldata/downloadLimitDlgHeader)\">900006</payload>"
          "<payload path=\"substring(/xmldata/downloadLimitDlgHeader, 1, 9)\">Limit {1}</payload>"
          "<payload path=\"string-length(/xmldata/downloadLimitDlgDesc)\">7</payload>"
          "<payload path=\"normalize-space(/xmldata/downloadLimitDlgDesc)\">until</payload>"
          "</sent></expectations></session>");
  const RunResult result = RunHost({"--quiet", "--library", TESSALY_SHARED_OBJECT, "--local-config",
                                    config, "--dictionary", dictionary, session});
  EXPECT_EQ(result.status, 0) << result.output.substr(0, 4000);
}

}  // namespace
