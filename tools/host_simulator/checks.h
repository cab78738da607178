// Judges a session's expectations against what happened in the run.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_CHECKS_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_CHECKS_H_

#include <string>
#include <vector>

#include "tools/host_simulator/exchange.h"
#include "tools/host_simulator/preference_store.h"
#include "tools/host_simulator/session.h"

namespace hostsim {

struct CheckResult {
  bool passed = false;
  std::string description;  // what was expected, with the session file's line
  std::string detail;       // why it failed; empty when it passed
};

// One result per expectation, in the session's order. Texts are unmasked;
// the caller masks what it prints.
std::vector<CheckResult> RunChecks(const Session& session, const Exchange& exchange,
                                   const PreferenceStore& preferences);

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_CHECKS_H_
