// Test support: a logger object (the utility library's per-call or
// process-wide logger) that records every line it receives.
#ifndef TESSALY_TESTING_RECORDING_LOGGER_H_
#define TESSALY_TESTING_RECORDING_LOGGER_H_

#include <cstdarg>
#include <string>
#include <vector>

#include "utils/logging.h"

namespace testhost {

// One log line as a target received it, with the format already expanded.
struct LogLine {
  int level = 0;
  std::string module;  // empty for lines that reached a logger object
  std::string component;
  std::string text;     // the second argument of a logger object; empty
  std::string message;  // the formatted line
};

// Expands a printf format with its arguments; marks a null format.
std::string FormatLine(const char* format, va_list args);

// A line of the host's log function as recorded; the two further fields are
// joined into `text`.
LogLine HostLogLine(int level, const char* module, const char* component, const char* field1,
                    const char* field2, const char* format, va_list args);

// The formatted texts of the lines, in order.
std::vector<std::string> MessagesOf(const std::vector<LogLine>& lines);

// A text argument as recorded: "<null>" for a null pointer.
std::string TextOrNullMark(const char* text);

class RecordingLogger : public BriselUtils::ILogger {
 public:
  void log(int level, const char* text, const char* component, const char* format, ...) override;

  // Lines received, in order.
  const std::vector<LogLine>& lines() const { return mLines; }
  // The formatted texts only, in order.
  std::vector<std::string> messages() const;
  void clear() { mLines.clear(); }

  // Passes this object as the `void*` logger argument of the utilities.
  void* asArg() { return static_cast<BriselUtils::ILogger*>(this); }

 private:
  std::vector<LogLine> mLines;
};

// Records the lines that reach the process-wide log function; installs itself
// with BriselUtils::SetLogger on construction and clears both targets when
// destroyed. One at a time.
class GlobalLogCapture {
 public:
  GlobalLogCapture();
  ~GlobalLogCapture();
  GlobalLogCapture(const GlobalLogCapture&) = delete;
  GlobalLogCapture& operator=(const GlobalLogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return mLines; }
  std::vector<std::string> messages() const;
  void clear() { mLines.clear(); }

 private:
  static void logFunction(int level, const char* module, const char* component, const char* field1,
                          const char* field2, const char* format, ...);
  static GlobalLogCapture* sCurrent;
  std::vector<LogLine> mLines;
};

}  // namespace testhost

#endif  // TESSALY_TESTING_RECORDING_LOGGER_H_
