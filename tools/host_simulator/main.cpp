// tessaly_host: runs the TessalyAppBL plug-in as a host would. Loads the
// shared object, plays the host and every peer the panel talks to, delivers
// the messages of a session file, prints the exchange and checks the
// session's expectations. The session format is described in tools/README.md.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/host_simulator/checks.h"
#include "tools/host_simulator/library_host.h"
#include "tools/host_simulator/peers.h"
#include "tools/host_simulator/preference_store.h"
#include "tools/host_simulator/secret_mask.h"
#include "tools/host_simulator/session.h"
#include "tools/host_simulator/trace.h"

namespace {

using hostsim::CheckResult;
using hostsim::Exchange;
using hostsim::LibraryHost;
using hostsim::Peers;
using hostsim::PreferenceSeed;
using hostsim::PreferenceStore;
using hostsim::SecretMasker;
using hostsim::Session;
using hostsim::SessionStep;
using hostsim::Trace;
using hostsim::Verbosity;

enum ExitStatus {
  kPassed = 0,
  kFailed = 1,  // an expectation failed, or the library broke the reply contract
  kUsage = 2,
  kBadInput = 3,  // session, preferences or dictionary file missing or malformed
  kNoLibrary = 4,
};

const char kUsageLine[] = "usage: tessaly_host [options] SESSION.xml";

void PrintHelp(std::FILE* out) {
  std::fprintf(out,
               "%s\n"
               "Loads the TessalyAppBL shared object, plays the host and the panel's peers,\n"
               "delivers the session's messages, prints the exchange and checks the\n"
               "session's expectations.\n"
               "\n"
               "options:\n"
               "  --library PATH       the shared object to load (default: the build tree's\n"
               "                       libTessalyAppBL.so beside this program, else\n"
               "                       build/release/libTessalyAppBL.so)\n"
               "  --prefs FILE         keep the preferences the panel persists in FILE: read\n"
               "                       at the start (a missing file is empty), written at the end\n"
               "  --reset-prefs        with --prefs: ignore what FILE holds and start empty\n"
               "  --local-config FILE  the local configuration file GetLocalConfigXmlPath\n"
               "                       reports (instead of the session's)\n"
               "  --dictionary FILE    the localization extension's key=value dictionary\n"
               "                       (instead of the session's)\n"
               "  --verbose            whole payloads, and no folding of repeated requests\n"
               "  --quiet              print only the checks and the result\n"
               "  --help               this text\n"
               "\n"
               "exit status: 0 every expectation met and every reply buffer freed once;\n"
               "1 an expectation failed or a reply buffer was leaked or freed twice;\n"
               "2 bad arguments; 3 a session, preferences or dictionary file missing or\n"
               "malformed, or the preferences file not written; 4 the shared object\n"
               "could not be loaded.\n",
               kUsageLine);
}

struct Options {
  std::string session;
  std::string library;
  std::string prefsFile;
  bool resetPrefs = false;
  bool hasLocalConfig = false;
  std::string localConfig;
  bool hasDictionary = false;
  std::string dictionary;
  Verbosity verbosity = Verbosity::kNormal;
  bool help = false;
};

// False with `error` for arguments that do not make a command line.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  const std::vector<std::string> valued = {"--library", "--prefs", "--local-config",
                                           "--dictionary"};
  std::vector<std::string> positional;
  bool verbose = false;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    const size_t equals = arg.find('=');
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    bool needsValue = false;
    for (const std::string& name : valued) needsValue = needsValue || name == arg;
    if (needsValue && !hasValue) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      value = argv[++i];
      hasValue = true;
    }
    if (!needsValue && hasValue) {
      error = arg + " takes no value";
      return false;
    }
    if (needsValue && value.empty()) {
      error = arg + " needs a non-empty value";
      return false;
    }
    if (arg == "--library") {
      options.library = value;
    } else if (arg == "--prefs") {
      options.prefsFile = value;
    } else if (arg == "--local-config") {
      options.hasLocalConfig = true;
      options.localConfig = value;
    } else if (arg == "--dictionary") {
      options.hasDictionary = true;
      options.dictionary = value;
    } else if (arg == "--reset-prefs") {
      options.resetPrefs = true;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (options.help) return true;
  if (verbose && quiet) {
    error = "--verbose and --quiet exclude each other";
    return false;
  }
  if (options.resetPrefs && options.prefsFile.empty()) {
    error = "--reset-prefs needs --prefs";
    return false;
  }
  if (positional.size() != 1) {
    error = positional.empty() ? "no session file given" : "more than one session file given";
    return false;
  }
  options.session = positional.front();
  options.verbosity = verbose ? Verbosity::kVerbose
                      : quiet ? Verbosity::kQuiet
                              : Verbosity::kNormal;
  return true;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The build tree puts the shared object at its top and this program in
// tools/, so the default is found from the program's own location.
std::string DefaultLibrary() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length > 0) {
    std::string self(buffer.data(), static_cast<size_t>(length));
    const size_t slash = self.rfind('/');
    if (slash != std::string::npos) {
      const std::string candidate = self.substr(0, slash) + "/../libTessalyAppBL.so";
      if (FileExists(candidate)) return candidate;
    }
  }
  return "build/release/libTessalyAppBL.so";
}

int Run(const Options& options) {
  Session session;
  std::string error;
  if (!hostsim::ReadSessionFile(options.session, session, error)) {
    std::fprintf(stderr, "tessaly_host: %s\n", error.c_str());
    return kBadInput;
  }
  if (options.hasLocalConfig) session.peers.localConfigPath = options.localConfig;
  if (options.hasDictionary) session.peers.dictionaryPath = options.dictionary;

  PreferenceStore preferences;
  if (!options.prefsFile.empty() && !options.resetPrefs &&
      !preferences.load(options.prefsFile, error)) {
    std::fprintf(stderr, "tessaly_host: %s\n", error.c_str());
    return kBadInput;
  }
  for (const PreferenceSeed& seed : session.peers.preferences) {
    preferences.seed(seed.appID, seed.key, seed.value);
  }
  Peers peers(session.peers, preferences);
  if (!peers.loadFiles(error)) {
    std::fprintf(stderr, "tessaly_host: %s\n", error.c_str());
    return kBadInput;
  }

  SecretMasker masker;
  masker.addSecret(session.peers.accessToken);
  Trace trace(stdout, masker, options.verbosity);
  LibraryHost host(peers, trace, masker);
  const std::string library = options.library.empty() ? DefaultLibrary() : options.library;
  if (!host.load(library, error)) {
    std::fprintf(stderr, "tessaly_host: %s\n", error.c_str());
    return kNoLibrary;
  }

  trace.section("session " + session.path +
                (session.description.empty() ? "" : ": " + session.description));
  trace.note("library " + library);
  if (!options.prefsFile.empty()) trace.note("preferences file " + options.prefsFile);

  host.setStep(0);
  trace.section("initialize");
  trace.note("arguments " + Trace::Shorten(session.startupArguments, 200));
  trace.note("initialize returned " + std::to_string(host.initialize(session.startupArguments)));

  for (size_t i = 0; i < session.steps.size(); ++i) {
    const SessionStep& step = session.steps[i];
    host.setStep(static_cast<int>(i + 1));
    trace.section("step " + std::to_string(i + 1) +
                  (step.name.empty() ? "" : " (" + step.name + ")") + ": " + step.message.message);
    host.deliver(step.message);
  }

  host.setStep(static_cast<int>(session.steps.size() + 1));
  trace.section("finalize");
  trace.note("finalize returned " + std::to_string(host.finalize(session.finalizeText)));
  host.closeAccount();
  trace.flush();

  int status = kPassed;
  if (!options.prefsFile.empty() && !preferences.save(options.prefsFile, error)) {
    std::fprintf(stderr, "tessaly_host: %s\n", error.c_str());
    status = kBadInput;
  }

  const Exchange& exchange = host.exchange();
  const std::vector<CheckResult> results = hostsim::RunChecks(session, exchange, preferences);
  int failed = 0;
  std::printf("== checks\n");
  for (const CheckResult& result : results) {
    if (result.passed) {
      if (options.verbosity != Verbosity::kQuiet) {
        std::printf("  ok    %s\n", masker.mask(result.description).c_str());
      }
    } else {
      ++failed;
      std::printf("  FAIL  %s: %s\n", masker.mask(result.description).c_str(),
                  masker.mask(result.detail).c_str());
    }
  }
  std::printf(
      "  %d replies handed to the library, %d freed by it; %zu answers, %d freed by the "
      "host\n",
      exchange.repliesHanded, exchange.repliesFreed, exchange.answers.size(),
      exchange.answersFreed);
  for (const std::string& fault : exchange.memoryFaults) {
    std::printf("  FAIL  %s\n", masker.mask(fault).c_str());
  }
  const bool memoryOk = exchange.memoryFaults.empty();
  if (failed == 0 && memoryOk) {
    std::printf("result: passed (%zu expectations met)\n", results.size());
  } else {
    std::printf("result: FAILED (%d of %zu expectations failed, %zu reply-buffer faults)\n", failed,
                results.size(), exchange.memoryFaults.size());
    if (status == kPassed) status = kFailed;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "tessaly_host: %s\n%s\n(--help lists the options)\n", error.c_str(),
                 kUsageLine);
    return kUsage;
  }
  if (options.help) {
    PrintHelp(stdout);
    return kPassed;
  }
  return Run(options);
}
