#include "tools/host_simulator/peers.h"

#include <cctype>
#include <sstream>

#include "tools/host_simulator/input_file.h"
#include "tools/host_simulator/xml_text.h"

namespace hostsim {
namespace {

PeerReply Reply(const std::string& peer, const std::string& text) { return {true, text, peer}; }

// The string value of `query` in the request's payload; empty when the
// payload is not XML or the query selects nothing.
std::string RequestValue(const HostMessage& message, const std::string& query) {
  std::string error;
  int line = 0;
  XmlDocPtr doc = ParseXml(message.xmlData, error, line);
  std::string value;
  if (doc != nullptr) XPathString(doc.get(), query, value);
  return value;
}

bool Matches(const std::string& selector, const std::string& value) {
  return selector.empty() || selector == value;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool ReadDictionaryFile(const std::string& path, std::map<std::string, std::string>& out,
                        std::string& error) {
  std::string bytes;
  if (!ReadInputFile(path, "dictionary", bytes, error)) return false;
  std::istringstream file(bytes);
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == first) {
      error = path + ":" + std::to_string(number) + ": expected key=value";
      return false;
    }
    std::string key = line.substr(first, equals - first);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    out[key] = line.substr(equals + 1);
  }
  return true;
}

Peers::Peers(const PeerSettings& settings, PreferenceStore& preferences)
    : settings(settings), preferences(preferences), fileSync(settings.fileSync) {
  using std::placeholders::_1;
  const std::string prefs = "preferences";
  addRule("Applet", "Q7Prefs_CoreExt", "GetValue", prefs, std::bind(&Peers::getValue, this, _1));
  addRule("Applet", "Q7Prefs_CoreExt", "SetValue", prefs, std::bind(&Peers::setValue, this, _1));
  addRule("Applet", "Q7Prefs_CoreExt", "GetLocalConfigXmlPath", prefs,
          std::bind(&Peers::localConfigPath, this, _1));
  addFixed("Applet", "Q7Prefs_CoreExt", "Save", prefs, "Success");
  addFixed("Applet", "Q7Prefs_CoreExt", "ClearPrefCache", prefs, "Success");

  addRule("Applet", "LocManager_CoreExt", "LocalizeData", "localization",
          std::bind(&Peers::localize, this, _1));

  addRule("Applet", "FilesPanel_BL", "GetFileSyncPref", "FilesPanel_BL",
          std::bind(&Peers::fileSyncPref, this, _1));
  addRule("Applet", "FilesPanel_BL", "TurnFileSyncOn", "FilesPanel_BL",
          std::bind(&Peers::turnFileSyncOn, this, _1));
  addFixed("Applet", "FilesPanel_BL", "IsPrivateCloudAvailable", "FilesPanel_BL",
           settings.privateCloud);

  addFixed("Applet", "Q7Container_BL", "getQDMClientID", "container", settings.clientID);
  addRule("Applet", "Q7Container_BL", "GetUserProfileXml", "container",
          std::bind(&Peers::userProfile, this, _1));
  // Container commands succeed on "true".
  addFixed("Applet", "Q7Container_BL", "", "container", "true");
  addFixed("Applet", "Q7Container_UINative", "", "container UI", "true");

  addFixed("Core", "", "GetAppletRelation", "host core",
           "<relation><relative_name>Q7Container_BL</relative_name>"
           "<relative_version>1.0</relative_version></relation>");
  addFixed("Core", "", "", "host core", "true");

  addFixed("Applet", "Analytics_CoreExt", "", "analytics", "Success");

  // The command centre answers its yes/no queries with "1" and "0".
  const std::string centre = "command centre";
  addFixed("CmdCtr", "", "XELT.CmdCntr.registerMsg", centre, "1");
  addFixed("CmdCtr", "", "isAppInstalled", centre, "1");
  addFixed("CmdCtr", "", "isAppRunning", centre, "0");
  addFixed("CmdCtr", "", "getAppPath", centre, "/opt/tessaly-host/apps/ziradevarud");
  addFixed("CmdCtr", "", "getProcessId", centre, "0");
  addFixed("CmdCtr", "", "launchApp", centre, "1");
  addFixed("CmdCtr", "", "", centre, "1");

  addFixed("Applet", "TessalyPanel_UI", "", "UI applet", "Success");
}

void Peers::addRule(const std::string& targetType, const std::string& targetID,
                    const std::string& message, const std::string& peer, Handler handler) {
  rules.push_back({targetType, targetID, message, peer, std::move(handler)});
}

void Peers::addFixed(const std::string& targetType, const std::string& targetID,
                     const std::string& message, const std::string& peer,
                     const std::string& reply) {
  addRule(targetType, targetID, message, peer,
          [peer, reply](const HostMessage&) { return Reply(peer, reply); });
}

bool Peers::loadFiles(std::string& error) {
  if (settings.dictionaryPath.empty()) return true;
  return ReadDictionaryFile(settings.dictionaryPath, dictionary, error);
}

PeerReply Peers::answer(const HostMessage& message) {
  // The session's answers: the last one given for a request wins.
  for (auto it = settings.answers.rbegin(); it != settings.answers.rend(); ++it) {
    if (Matches(it->targetType, message.targetType) && Matches(it->targetID, message.targetID) &&
        Matches(it->message, message.message)) {
      return {!it->noReply, it->reply, "session answer, line " + std::to_string(it->line)};
    }
  }
  for (const Rule& rule : rules) {
    if (Matches(rule.targetType, message.targetType) && Matches(rule.targetID, message.targetID) &&
        Matches(rule.message, message.message)) {
      return rule.handler(message);
    }
  }
  return {false, "", "no peer"};
}

PeerReply Peers::getValue(const HostMessage& message) {
  std::string value = RequestValue(message, "//q7prefs/default");
  preferences.get(RequestValue(message, "//q7prefs/appID"), RequestValue(message, "//q7prefs/key"),
                  value);
  // The panel compares the whole reply with the value, so the value goes bare.
  return Reply("preferences", value);
}

PeerReply Peers::setValue(const HostMessage& message) {
  const std::string key = RequestValue(message, "//q7prefs/key");
  if (key.empty()) return Reply("preferences", "Failure");
  preferences.set(RequestValue(message, "//q7prefs/appID"), key,
                  RequestValue(message, "//q7prefs/value"),
                  RequestValue(message, "//q7prefs/persist") == "true");
  return Reply("preferences", "Success");
}

PeerReply Peers::localConfigPath(const HostMessage&) {
  if (settings.localConfigPath.empty()) return Reply("preferences", "<output/>");
  return Reply("preferences", "<output>" + EscapeXml(settings.localConfigPath) + "</output>");
}

PeerReply Peers::localize(const HostMessage& message) {
  const auto found = dictionary.find(RequestValue(message, "//localize/localizeData/data"));
  // A key the dictionary lacks gets an empty answer: the panel then uses the
  // default text written into the key.
  if (found == dictionary.end()) return Reply("localization", "<localizedData/>");
  return Reply("localization",
               "<localizedData><data>" + EscapeXml(found->second) + "</data></localizedData>");
}

PeerReply Peers::fileSyncPref(const HostMessage&) {
  return Reply("FilesPanel_BL",
               "<filePrefs><fileSync>" + EscapeXml(fileSync) + "</fileSync></filePrefs>");
}

PeerReply Peers::turnFileSyncOn(const HostMessage& message) {
  const std::string state = Lower(RequestValue(message, "//filePrefs/fileSync"));
  if (state.empty()) return Reply("FilesPanel_BL", "false");
  fileSync = state;
  return Reply("FilesPanel_BL", "true");
}

PeerReply Peers::userProfile(const HostMessage&) {
  if (!settings.hasProfile) return {false, "", "container"};
  return Reply("container", "<profile><profileData><UserGuid>" + EscapeXml(settings.userGuid) +
                                "</UserGuid><AccessToken>" + EscapeXml(settings.accessToken) +
                                "</AccessToken></profileData></profile>");
}

}  // namespace hostsim
