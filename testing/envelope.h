// Test support: the expected envelope of a sent message (where it goes, who
// sends it, its name and its flags) and the one check of a recorded message
// against it, so that a test states what a message must carry in one line.
#ifndef TESSALY_TESTING_ENVELOPE_H_
#define TESSALY_TESTING_ENVELOPE_H_

#include <optional>
#include <string>

#include "tools/hosting/host_message.h"

namespace testhost {

// The host's message record, as the simulator keeps it too.
using hosting::HostMessage;

// The fields a test expects; a field left unset is not checked. The setters
// return the envelope, so that one expression states it whole.
struct Envelope {
  using Text = std::optional<std::string>;

  Text targetType;
  Text targetID;
  Text targetVersion;
  Text targetInstanceID;
  Text sourceID;
  Text sourceVersion;
  Text sourceInstanceID;
  Text message;
  std::optional<bool> isAsync;
  std::optional<bool> enableLog;
  std::optional<bool> mainThread;
  std::optional<bool> isMsgExternal;

  Envelope& to(Text type, Text id = std::nullopt, Text version = std::nullopt,
               Text instance = std::nullopt);
  Envelope& from(Text id, Text version = std::nullopt, Text instance = std::nullopt);
  Envelope& named(Text name);
  Envelope& async(bool value);
  Envelope& logged(bool value);
  Envelope& onMainThread(bool value);
  Envelope& external(bool value);
};

// Every field that `expected` sets and `sent` holds otherwise, each with its
// name, what was sent and what was expected ("targetID: \"A\", expected
// \"B\""), joined by "; ". Empty when every set field matches.
std::string EnvelopeMismatches(const HostMessage& sent, const Envelope& expected);

}  // namespace testhost

#endif  // TESSALY_TESTING_ENVELOPE_H_
