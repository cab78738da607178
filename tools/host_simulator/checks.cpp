#include "tools/host_simulator/checks.h"

#include "tools/host_simulator/trace.h"
#include "tools/host_simulator/xml_text.h"

namespace hostsim {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string StepName(const Session& session, int step) {
  if (step == kAnyStep) return "";
  if (step == 0) return "initialize";
  if (step > static_cast<int>(session.steps.size())) return "finalize";
  const SessionStep& s = session.steps[static_cast<size_t>(step - 1)];
  return "step " + std::to_string(step) + " (" + (s.name.empty() ? s.message.message : s.name) +
         ")";
}

bool InStep(int wanted, int actual) { return wanted == kAnyStep || wanted == actual; }

// Empty when the payload passes every check, else why it does not.
std::string PayloadMismatch(const std::string& payload, const std::vector<PayloadCheck>& checks) {
  if (checks.empty()) return "";
  std::string error;
  int line = 0;
  XmlDocPtr doc = ParseXml(payload, error, line);
  if (doc == nullptr) return "payload is not XML (" + error + ")";
  for (const PayloadCheck& check : checks) {
    std::string value;
    const XPathResult result = XPathString(doc.get(), check.path, value);
    if (result == XPathResult::kBadQuery) return check.path + " is not a valid XPath query";
    const bool found = result == XPathResult::kFound;
    if (check.onlyPresence) {
      if (found != check.present) {
        return check.path + (check.present ? " selects nothing" : " is present");
      }
      continue;
    }
    if (!found) return check.path + " selects nothing";
    if (value != check.value) {
      return check.path + " is " + Quoted(value) + ", not " + Quoted(check.value);
    }
  }
  return "";
}

// Long lists of payload checks are summed up; a failure names the one that
// did not hold.
std::string DescribePayload(const std::vector<PayloadCheck>& checks) {
  if (checks.size() > 3) return " with " + std::to_string(checks.size()) + " payload checks";
  std::string text;
  for (const PayloadCheck& check : checks) {
    text += text.empty() ? " with " : ", ";
    if (check.onlyPresence) {
      text += check.path + (check.present ? " present" : " absent");
    } else {
      text += check.path + " = " + Quoted(check.value);
    }
  }
  return text;
}

CheckResult CheckAnswer(const Session& session, const Exchange& exchange, const Expectation& e) {
  CheckResult result;
  result.description = "answer of " + StepName(session, e.step) + " is " + Quoted(e.value);
  for (const AnswerRecord& answer : exchange.answers) {
    if (answer.step != e.step) continue;
    result.passed = answer.text == e.value;
    if (!result.passed) result.detail = "it was " + Quoted(answer.text);
    return result;
  }
  result.detail = "the message was not delivered";
  return result;
}

CheckResult CheckSent(const Session& session, const Exchange& exchange, const Expectation& e) {
  CheckResult result;
  std::string what = e.message.empty() ? (e.count == 0 ? "message" : "a message") : e.message;
  if (!e.targetID.empty() || !e.targetType.empty()) {
    what += " to " + (e.targetType.empty() || e.targetType == "Applet" ? e.targetID
                      : e.targetID.empty()                             ? e.targetType
                                           : e.targetType + "(" + e.targetID + ")");
  }
  what += DescribePayload(e.payload);
  const std::string where = e.step == kAnyStep ? "" : " in " + StepName(session, e.step);
  if (e.count == 0) {
    result.description = "no " + what + where;
  } else if (e.count > 0) {
    result.description = std::to_string(e.count) + " x " + what + where;
  } else {
    result.description = what + where;
  }

  int candidates = 0;
  int matching = 0;
  std::string lastMismatch;
  for (const SentRecord& sent : exchange.sent) {
    const HostMessage& m = sent.message;
    if (!InStep(e.step, sent.step) || (!e.targetType.empty() && e.targetType != m.targetType) ||
        (!e.targetID.empty() && e.targetID != m.targetID) ||
        (!e.message.empty() && e.message != m.message)) {
      continue;
    }
    ++candidates;
    const std::string mismatch = PayloadMismatch(m.xmlData, e.payload);
    if (mismatch.empty()) {
      ++matching;
    } else {
      lastMismatch = mismatch;
    }
  }
  if (e.count < 0) {
    result.passed = matching > 0;
    if (!result.passed) {
      result.detail = candidates == 0 ? "nothing of the kind was sent"
                                      : std::to_string(candidates) + " sent, but " + lastMismatch;
    }
  } else {
    result.passed = matching == e.count;
    if (!result.passed) result.detail = "found " + std::to_string(matching);
  }
  return result;
}

CheckResult CheckPreference(const PreferenceStore& preferences, const Expectation& e) {
  CheckResult result;
  const std::string name = e.appID + " " + e.key;
  result.description =
      "preference " + name + (e.present ? " is " + Quoted(e.value) + " at the end" : " is not set");
  std::string value;
  const bool found = preferences.get(e.appID, e.key, value);
  if (!e.present) {
    result.passed = !found;
    if (!result.passed) result.detail = "it is " + Quoted(value);
  } else {
    result.passed = found && value == e.value;
    if (!result.passed) result.detail = found ? "it is " + Quoted(value) : "it is not set";
  }
  return result;
}

CheckResult CheckLog(const Session& session, const Exchange& exchange, const Expectation& e) {
  CheckResult result;
  std::string what = "log line " + Quoted(e.value);
  if (e.level >= 0) what += " at level " + std::to_string(e.level);
  if (e.hasComponent) what += " from " + Quoted(e.component);
  if (e.step != kAnyStep) what += " in " + StepName(session, e.step);
  result.description = e.present ? what : "no " + what;
  bool found = false;
  for (const LogRecord& line : exchange.logs) {
    if (InStep(e.step, line.step) && (e.level < 0 || e.level == line.level) &&
        (!e.hasComponent || e.component == line.component) && line.text == e.value) {
      found = true;
      break;
    }
  }
  result.passed = found == e.present;
  if (!result.passed) result.detail = found ? "it was logged" : "it was not logged";
  return result;
}

}  // namespace

std::vector<CheckResult> RunChecks(const Session& session, const Exchange& exchange,
                                   const PreferenceStore& preferences) {
  std::vector<CheckResult> results;
  for (const Expectation& e : session.expectations) {
    CheckResult result;
    switch (e.kind) {
      case ExpectKind::kAnswer:
        result = CheckAnswer(session, exchange, e);
        break;
      case ExpectKind::kSent:
        result = CheckSent(session, exchange, e);
        break;
      case ExpectKind::kPreference:
        result = CheckPreference(preferences, e);
        break;
      case ExpectKind::kLog:
        result = CheckLog(session, exchange, e);
        break;
    }
    result.description += " (line " + std::to_string(e.line) + ")";
    results.push_back(result);
  }
  return results;
}

}  // namespace hostsim
