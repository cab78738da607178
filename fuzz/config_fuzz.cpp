// Configuration the library reads from outside: the local configuration file
// (read through the path the preferences service answers) with the lookups
// and address rewrites on it, and the localization extension's answers with
// the placeholder filling on them.
//
// Input: the first byte picks the surface; the rest are fields (see
// fuzz_input.h).
//   0: the configuration file, then lookups: namespace, property, address
//   1: the preferences service's answer to the path request, as it came
//   2: localization answers, one per key asked: key, answer, then the
//      placeholder values
#include <string>
#include <vector>

#include "clients/localization_manager.h"
#include "clients/prefs_manager_wrapper.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_files.h"
#include "plugin/external_gateway.h"
#include "plugin/process_message_manager.h"
#include "testing/fake_host.h"

namespace {

using fuzzing::fail;
using fuzzing::FuzzInput;
using testhost::FakeHost;

const char kPrefsService[] = "Q7Prefs_CoreExt";
const char kLocalization[] = "LocManager_CoreExt";
const char kStartupArguments[] =
    "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
    "<appletVersion>1.0</appletVersion><appletInstanceID>fuzz-panel</appletInstanceID>"
    "<appletDIR>/nonexistent/TessalyPanel</appletDIR></CommandLineArguments>";

PrefsManagerClientInfo prefsInfo() {
  PrefsManagerClientInfo info;
  info.sourceID = "TessalyPanel_BL";
  info.sourceVersion = "1.0";
  info.sourceInstanceID = "fuzz-panel";
  info.targetID = kPrefsService;
  info.targetVersion = "1.0";
  info.appID = "TessalyPanel";
  return info;
}

void checkHost(const FakeHost& host) {
  if (host.badFrees() != 0) fail("a reply was freed twice or was never handed out");
  if (host.outstandingReplies() != 0) fail("a reply handed to a client was never freed");
}

void readConfiguration(const std::string& pathAnswer, FuzzInput* lookups) {
  FakeHost host;
  host.answer(kPrefsService, "GetLocalConfigXmlPath", pathAnswer);
  ExternalGatewayBase gateway;
  gateway.registerHost(host.table());
  PrefsManagerWrapper prefs(&gateway, prefsInfo());
  prefs.initLocalConfig();
  prefs.getNamespaceProperty("xelt.panel.tessaly", "moodshelfStageStorageHostName", "fallback");
  prefs.getRedirectionUrl("https://assets.example.com/catalogue?q=1");
  while (lookups != nullptr && !lookups->done()) {
    const std::string ns = lookups->field();
    const std::string property = lookups->field();
    const std::string address = lookups->field();
    prefs.getNamespaceProperty(ns, property, nullptr);
    prefs.getRedirectionUrl(address);
    prefs.getProtocolFromURL(address);
    prefs.getHostNameWithPortFromURL(address);
  }
  checkHost(host);
}

void localize(FuzzInput& input) {
  FakeHost host;
  ProcessMessageManager manager;
  manager.initialize(kStartupArguments, host.table());
  LocalizationManager localization(&manager);
  while (!input.done()) {
    const std::string key = input.field();
    host.answer(kLocalization, "", input.field());
    const std::string first = input.field();
    const std::string second = input.field();
    const std::string copy = localization.LocalizeString(key);
    localization.LocalizeString(key, first.c_str(), second.c_str(), nullptr);
    LocalizationManager::replacePlaceholderInString(copy, first, static_cast<int>(second.size()));
  }
  checkHost(host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzInput input(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      const std::string path = fuzzing::writeScratchFile("Q7Config.xml", input.field());
      readConfiguration("<q7prefs><output>" + path + "</output></q7prefs>", &input);
      break;
    }
    case 1:
      readConfiguration(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), nullptr);
      break;
    default:
      localize(input);
      break;
  }
  return 0;
}
