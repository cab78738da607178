// What passed between the host and the library during a run, as the checks
// and the summary read it.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_EXCHANGE_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_EXCHANGE_H_

#include <string>
#include <vector>

#include "tools/host_simulator/host_message.h"

namespace hostsim {

// A message the library sent through the host's send function.
struct SentRecord {
  int step = 0;
  HostMessage message;
  bool hasReply = false;  // false: the host returned a null reply
  std::string reply;
};

// One call of the host's log function, formatted.
struct LogRecord {
  int step = 0;
  int level = 0;
  std::string module;
  std::string component;
  std::string text;
};

// The library's answer to one delivered message.
struct AnswerRecord {
  int step = 0;
  std::string text;
  bool constant = false;  // the slot stayed null
};

struct Exchange {
  std::vector<SentRecord> sent;
  std::vector<LogRecord> logs;
  std::vector<AnswerRecord> answers;
  // Faults of the reply-buffer contract, in the words shown to the user.
  std::vector<std::string> memoryFaults;
  int repliesHanded = 0;
  int repliesFreed = 0;
  int answersFreed = 0;
};

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_EXCHANGE_H_
