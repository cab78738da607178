// Prints the exchange as a person reads it: one line per message in each
// direction with a short payload, the answers and the library's log lines,
// every text passed through the secret masker. Runs of the same request to
// the same peer are folded into one line unless verbose.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_TRACE_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_TRACE_H_

#include <cstdio>
#include <string>

#include "tools/host_simulator/exchange.h"
#include "tools/host_simulator/host_message.h"
#include "tools/host_simulator/peers.h"
#include "tools/host_simulator/secret_mask.h"

namespace hostsim {

enum class Verbosity { kQuiet, kNormal, kVerbose };

class Trace {
 public:
  // Keeps the masker by reference; it must outlive the trace.
  Trace(std::FILE* out, const SecretMasker& masker, Verbosity verbosity);

  // A heading line ("== ...").
  void section(const std::string& title);
  // An indented line of the simulator's own.
  void note(const std::string& text);
  // A message the host delivers to the library, and the library's answer.
  void delivering(const HostMessage& message);
  void answered(const std::string& text, bool constant);
  // A message the library sends, and the peer's reply to it.
  void sent(const HostMessage& message);
  void replied(const PeerReply& reply);
  void logged(const LogRecord& record);
  // Ends a folded run, printing how much it hid.
  void flush();

  // `text` with whitespace between tags removed and other runs of whitespace
  // collapsed to one blank, cut to `limit` characters with "..." behind.
  static std::string Shorten(const std::string& text, size_t limit);
  // How a message's target reads in the trace: "FilesPanel_BL",
  // "Core(TessalyPanel_UI)", "CmdCtr".
  static std::string TargetName(const HostMessage& message);

 private:
  // The masked text, shortened.
  std::string payload(const std::string& text) const;
  // head + payload + tail on one line; verbose, a long or multi-line payload
  // goes whole on the lines below instead.
  void printWithPayload(const std::string& head, const std::string& text, bool quoted,
                        const std::string& tail);
  void print(const std::string& line);

  std::FILE* out;
  const SecretMasker& masker;
  Verbosity verbosity;
  std::string lastSentKey;
  int foldedMessages = 0;
  int foldedLines = 0;
  bool hiding = false;
};

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_TRACE_H_
