#include "tools/host_simulator/trace.h"

#include <cctype>
#include <string_view>

namespace hostsim {
namespace {

constexpr size_t kShortPayload = 110;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

Trace::Trace(std::FILE* out, const SecretMasker& masker, Verbosity verbosity)
    : out(out), masker(masker), verbosity(verbosity) {}

std::string Trace::Shorten(const std::string& text, size_t limit) {
  std::string flat;
  std::string_view rest = text;
  // The XML declaration says nothing a reader needs and would fill the line.
  const size_t start = rest.find_first_not_of(" \t\r\n");
  if (start != std::string_view::npos && rest.compare(start, 5, "<?xml") == 0) {
    const size_t end = rest.find("?>", start);
    if (end != std::string_view::npos) rest.remove_prefix(end + 2);
  }
  bool pendingBlank = false;
  for (char c : rest) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      pendingBlank = true;
      continue;
    }
    if (pendingBlank && !flat.empty() && !(flat.back() == '>' && c == '<')) flat += ' ';
    pendingBlank = false;
    flat += c;
  }
  if (flat.size() > limit) flat = flat.substr(0, limit) + "...";
  return flat;
}

std::string Trace::TargetName(const HostMessage& message) {
  if (message.targetType == "Applet") return message.targetID;
  if (message.targetID.empty()) return message.targetType;
  return message.targetType + "(" + message.targetID + ")";
}

std::string Trace::payload(const std::string& text) const {
  return Shorten(masker.mask(text), kShortPayload);
}

void Trace::printWithPayload(const std::string& head, const std::string& text, bool quoted,
                             const std::string& tail) {
  const std::string masked = masker.mask(text);
  const bool block = verbosity == Verbosity::kVerbose &&
                     (masked.find('\n') != std::string::npos || masked.size() > kShortPayload);
  if (!block) {
    const std::string shown = verbosity == Verbosity::kVerbose ? masked : payload(text);
    print(head + (quoted ? Quoted(shown) : shown) + tail);
    return;
  }
  // Whole payloads go below their line, indented, one source line each.
  std::string first = head + tail;
  while (!first.empty() && first.back() == ' ') first.pop_back();
  print(first);
  size_t begin = 0;
  while (begin <= masked.size()) {
    size_t end = masked.find('\n', begin);
    if (end == std::string::npos) end = masked.size();
    std::string line = masked.substr(begin, end - begin);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())) != 0) {
      line.pop_back();
    }
    if (!line.empty()) print("        | " + line);
    begin = end + 1;
  }
}

void Trace::print(const std::string& line) {
  if (verbosity == Verbosity::kQuiet) return;
  std::fprintf(out, "%s\n", line.c_str());
}

void Trace::flush() {
  if (foldedMessages > 0) {
    print("  ... " + std::to_string(foldedMessages) + " more of the same (" +
          std::to_string(foldedLines) + " lines folded; --verbose shows them)");
  }
  foldedMessages = 0;
  foldedLines = 0;
  hiding = false;
}

void Trace::section(const std::string& title) {
  flush();
  lastSentKey.clear();
  print("== " + masker.mask(title));
}

void Trace::note(const std::string& text) {
  flush();
  print("  " + masker.mask(text));
}

void Trace::delivering(const HostMessage& message) {
  std::string line =
      "  " + message.sourceID + " -> " + TargetName(message) + ": " + message.message;
  if (message.isAsync) line += " (async)";
  printWithPayload(line + (message.xmlData.empty() ? "" : "  "), message.xmlData, false, "");
}

void Trace::answered(const std::string& text, bool constant) {
  flush();
  lastSentKey.clear();
  printWithPayload("  answer: ", text, true, constant ? "" : " (freed by the host)");
}

void Trace::sent(const HostMessage& message) {
  const std::string key = TargetName(message) + "\n" + message.message;
  if (verbosity != Verbosity::kVerbose && key == lastSentKey) {
    ++foldedMessages;
    hiding = true;
    return;
  }
  flush();
  lastSentKey = key;
  std::string line = "  panel -> " + TargetName(message) + ": " + message.message;
  if (message.isAsync) line += " (async)";
  printWithPayload(line + (message.xmlData.empty() ? "" : "  "), message.xmlData, false, "");
}

void Trace::replied(const PeerReply& reply) {
  if (hiding) {
    ++foldedLines;
    return;
  }
  if (!reply.hasReply) {
    print("       <- no reply  [" + reply.peer + "]");
    return;
  }
  printWithPayload("       <- ", reply.text, true, "  [" + reply.peer + "]");
}

void Trace::logged(const LogRecord& record) {
  // Warnings and errors are never folded away.
  if (hiding && record.level < 40) {
    ++foldedLines;
    return;
  }
  std::string origin = record.module;
  if (!record.component.empty()) origin += "/" + record.component;
  printWithPayload("  log " + std::to_string(record.level) + " " + origin + ": ", record.text,
                   false, "");
}

}  // namespace hostsim
