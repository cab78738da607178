#include "tools/host_simulator/library_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace hostsim {

LibraryHost* LibraryHost::sCurrent = nullptr;

LibraryHost::LibraryHost(Peers& peers, Trace& trace, SecretMasker& masker)
    : peers(peers), trace(trace), masker(masker) {
  sCurrent = this;
  table.sendMessage = &LibraryHost::HostSend;
  table.logMessage = &LibraryHost::HostLog;
}

LibraryHost::~LibraryHost() {
  // The library keeps its processor until the process ends, as in a real
  // host; closing it would also cost the sanitizer its symbols. The reply
  // buffers it never freed are reported by closeAccount, then released here.
  for (const auto& entry : outstanding) std::free(const_cast<void*>(entry.first));
  if (sCurrent == this) sCurrent = nullptr;
}

bool LibraryHost::load(const std::string& path, std::string& error) {
  return library.load(path, error);
}

int LibraryHost::initialize(const std::string& startupArguments) {
  return library.initialize(startupArguments.c_str(), &table);
}

std::string LibraryHost::deliver(const HostMessage& message) {
  trace.delivering(message);
  const MessageStruct cRecord = message.toStruct();
  FreeOutputFn slot = nullptr;
  const char* answer = library.processMessage(&cRecord, &slot);
  AnswerRecord answerRecord;
  answerRecord.step = currentStep;
  if (answer == nullptr) {
    record.memoryFaults.push_back("step " + std::to_string(currentStep) + " (" + message.message +
                                  "): processMessage returned a null answer");
  } else {
    answerRecord.text = answer;
  }
  answerRecord.constant = slot == nullptr;
  if (slot != nullptr && answer != nullptr) {
    slot(answer);
    ++record.answersFreed;
  }
  masker.learnFrom(answerRecord.text);
  trace.answered(answerRecord.text, answerRecord.constant);
  record.answers.push_back(answerRecord);
  return answerRecord.text;
}

int LibraryHost::finalize(const std::string& text) { return library.finalize(text.c_str()); }

void LibraryHost::closeAccount() {
  for (const auto& entry : outstanding) {
    record.memoryFaults.push_back("reply never freed: " + entry.second);
  }
}

const char* LibraryHost::HostSend(const MessageStruct* message, FreeOutputFn* freeSlot) {
  if (sCurrent == nullptr) return nullptr;
  return sCurrent->send(message, freeSlot);
}

const char* LibraryHost::send(const MessageStruct* message, FreeOutputFn* freeSlot) {
  if (message == nullptr) {
    record.memoryFaults.push_back("step " + std::to_string(currentStep) +
                                  ": the send function received a null message");
    return nullptr;
  }
  SentRecord sent;
  sent.step = currentStep;
  sent.message = HostMessage::FromStruct(*message);
  masker.learnFrom(sent.message.xmlData);
  trace.sent(sent.message);

  const PeerReply reply = peers.answer(sent.message);
  sent.hasReply = reply.hasReply;
  sent.reply = reply.text;
  masker.learnFrom(reply.text);
  trace.replied(reply);
  record.sent.push_back(sent);
  if (!reply.hasReply) return nullptr;

  // Every reply is a heap copy the library must free once with our function.
  char* buffer = static_cast<char*>(std::malloc(reply.text.size() + 1));
  if (buffer == nullptr) return nullptr;
  std::memcpy(buffer, reply.text.c_str(), reply.text.size() + 1);
  released.erase(buffer);
  outstanding[buffer] = "step " + std::to_string(currentStep) + ", " +
                        Trace::TargetName(sent.message) + " " + sent.message.message;
  ++record.repliesHanded;
  if (freeSlot != nullptr) {
    *freeSlot = &LibraryHost::HostFree;
  } else {
    record.memoryFaults.push_back("step " + std::to_string(currentStep) + ", " +
                                  sent.message.message + ": the send function got no free slot");
  }
  return buffer;
}

bool LibraryHost::HostFree(const void* text) {
  if (sCurrent == nullptr) return false;
  return sCurrent->release(text);
}

bool LibraryHost::release(const void* text) {
  const auto found = outstanding.find(text);
  if (found == outstanding.end()) {
    const auto earlier = released.find(text);
    record.memoryFaults.push_back(earlier != released.end()
                                      ? "reply freed twice: " + earlier->second
                                      : "free of a pointer the host never handed out");
    return false;
  }
  released[text] = found->second;
  outstanding.erase(found);
  std::free(const_cast<void*>(text));
  ++record.repliesFreed;
  return true;
}

void LibraryHost::HostLog(int level, const char* module, const char* component, const char*,
                          const char*, const char* format, ...) {
  if (sCurrent == nullptr) return;
  LogRecord line;
  line.step = sCurrent->currentStep;
  line.level = level;
  line.module = module != nullptr ? module : "";
  line.component = component != nullptr ? component : "";
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    va_list sizing;
    va_copy(sizing, args);
    const int size = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (size > 0) {
      std::vector<char> buffer(static_cast<size_t>(size) + 1);
      std::vsnprintf(buffer.data(), buffer.size(), format, args);
      line.text.assign(buffer.data(), static_cast<size_t>(size));
    }
    va_end(args);
  }
  sCurrent->trace.logged(line);
  sCurrent->record.logs.push_back(line);
}

}  // namespace hostsim
