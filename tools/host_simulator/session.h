// A session file: the start-up arguments, the messages to deliver in order
// (each in the `command` form), the peers' answers that differ from the
// defaults, and the expectations to check. The format is described in
// tools/README.md.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_SESSION_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_SESSION_H_

#include <string>
#include <vector>

#include "tools/host_simulator/host_message.h"

namespace hostsim {

// The application id of the panel's persisted flags, the default of every
// preference a session names without one.
inline constexpr const char* kPanelPrefsAppID = "com.pelmora.qir.tessaly";

struct PreferenceSeed {
  std::string appID;
  std::string key;
  std::string value;
};

// An answer that replaces the default peer's for matching requests; an empty
// selector field matches anything.
struct PeerAnswer {
  int line = 0;
  std::string targetType;
  std::string targetID;
  std::string message;
  bool noReply = false;  // the host returns a null reply
  std::string reply;
};

struct PeerSettings {
  std::string fileSync = "on";         // FilesPanel_BL's file-sync state
  std::string privateCloud = "false";  // its answer to IsPrivateCloudAvailable
  std::string clientID = "tessaly-sim-client";
  bool hasProfile = true;  // false: the container answers GetUserProfileXml with nothing
  std::string userGuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  std::string accessToken = "sim-access-token-6b1f0c2e";
  std::string localConfigPath;  // absolute, or empty when the session names none
  std::string dictionaryPath;   // absolute, or empty
  std::vector<PreferenceSeed> preferences;
  std::vector<PeerAnswer> answers;
};

struct SessionStep {
  int line = 0;
  std::string name;  // the optional `name` attribute of the command
  HostMessage message;
};

// Step numbers: 0 is initialize, 1..n the messages, n + 1 finalize.
inline constexpr int kAnyStep = -1;

struct PayloadCheck {
  std::string path;  // XPath over the payload
  bool onlyPresence = false;
  bool present = true;  // with onlyPresence: whether the path must select something
  std::string value;    // otherwise: the string value it must have
};

enum class ExpectKind { kAnswer, kSent, kPreference, kLog };

struct Expectation {
  ExpectKind kind = ExpectKind::kAnswer;
  int line = 0;
  int step = kAnyStep;
  std::string stepText;  // as written, for messages
  std::string value;     // answer text, preference value, or log text
  bool present = true;   // preference and log: false means must be absent
  // kSent
  std::string targetType;
  std::string targetID;
  std::string message;
  int count = -1;  // -1: at least one
  std::vector<PayloadCheck> payload;
  // kPreference
  std::string appID;
  std::string key;
  // kLog
  int level = -1;
  bool hasComponent = false;
  std::string component;
};

struct Session {
  std::string path;
  std::string description;
  std::string startupArguments;
  std::string finalizeText = "Finalize";
  PeerSettings peers;
  std::vector<SessionStep> steps;
  std::vector<Expectation> expectations;
};

// Reads and checks the session file at `path`. False with `error` set to
// "<path>: ..." or "<path>:<line>: ..." when the file cannot be read, is not a
// regular file or is larger than a whole-file read takes, is not well-formed
// XML, or does not follow the session format; `out` is then unspecified.
bool ReadSessionFile(const std::string& path, Session& out, std::string& error);
// The same for a session held in memory; relative file names are taken from
// `directory`.
bool ReadSessionText(const std::string& text, const std::string& path, const std::string& directory,
                     Session& out, std::string& error);

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_SESSION_H_
