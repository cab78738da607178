// The host's side of every request the library makes: default peers that
// behave as the panel expects of them (preferences, local configuration,
// localization, FilesPanel_BL, the container, the host core, analytics, the
// command centre, the UI applet), looked up in a rule table keyed on target
// type, target identifier and message name. A session's own answers come
// first.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_PEERS_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_PEERS_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/host_simulator/host_message.h"
#include "tools/host_simulator/preference_store.h"
#include "tools/host_simulator/session.h"

namespace hostsim {

struct PeerReply {
  bool hasReply = false;  // false: the host returns a null reply
  std::string text;
  std::string peer;  // who answered, for the trace ("no peer" when nobody)
};

// Reads a dictionary file: one "key=value" per line, blank lines and lines
// starting with "#" ignored. False with `error` ("<path>:<line>: ...", or
// "<path>: ..." for a file that cannot be read, is not a regular file or is
// larger than a whole-file read takes).
bool ReadDictionaryFile(const std::string& path, std::map<std::string, std::string>& out,
                        std::string& error);

class Peers {
 public:
  // Keeps references to both; they must outlive the peers.
  Peers(const PeerSettings& settings, PreferenceStore& preferences);

  // Loads the dictionary file the settings name, if any. False with `error`.
  bool loadFiles(std::string& error);

  // The answer of whoever serves `message`.
  PeerReply answer(const HostMessage& message);

  // FilesPanel_BL's file-sync state as it stands ("on", "off", "paused").
  const std::string& fileSyncState() const { return fileSync; }

 private:
  using Handler = std::function<PeerReply(const HostMessage&)>;
  struct Rule {
    std::string targetType;  // empty matches any
    std::string targetID;    // empty matches any
    std::string message;     // empty matches any
    std::string peer;
    Handler handler;
  };

  void addRule(const std::string& targetType, const std::string& targetID,
               const std::string& message, const std::string& peer, Handler handler);
  void addFixed(const std::string& targetType, const std::string& targetID,
                const std::string& message, const std::string& peer, const std::string& reply);

  PeerReply getValue(const HostMessage& message);
  PeerReply setValue(const HostMessage& message);
  PeerReply localConfigPath(const HostMessage& message);
  PeerReply localize(const HostMessage& message);
  PeerReply fileSyncPref(const HostMessage& message);
  PeerReply turnFileSyncOn(const HostMessage& message);
  PeerReply userProfile(const HostMessage& message);

  const PeerSettings& settings;
  PreferenceStore& preferences;
  std::string fileSync;
  std::map<std::string, std::string> dictionary;
  std::vector<Rule> rules;
};

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_PEERS_H_
