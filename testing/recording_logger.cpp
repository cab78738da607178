#include "testing/recording_logger.h"

#include <cstdarg>
#include <cstdio>

namespace testhost {

std::string FormatLine(const char* format, va_list args) {
  if (format == nullptr) return "<null format>";
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) return "<bad format>";
  std::string out(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(needed));
  return out;
}

LogLine HostLogLine(int level, const char* module, const char* component, const char* field1,
                    const char* field2, const char* format, va_list args) {
  return {level, TextOrNullMark(module), TextOrNullMark(component),
          TextOrNullMark(field1) + TextOrNullMark(field2), FormatLine(format, args)};
}

std::string TextOrNullMark(const char* text) { return text ? text : "<null>"; }

std::vector<std::string> MessagesOf(const std::vector<LogLine>& lines) {
  std::vector<std::string> out;
  for (const LogLine& line : lines) out.push_back(line.message);
  return out;
}

void RecordingLogger::log(int level, const char* text, const char* component, const char* format,
                          ...) {
  va_list args;
  va_start(args, format);
  mLines.push_back(
      {level, "", TextOrNullMark(component), TextOrNullMark(text), FormatLine(format, args)});
  va_end(args);
}

std::vector<std::string> RecordingLogger::messages() const { return MessagesOf(mLines); }

GlobalLogCapture* GlobalLogCapture::sCurrent = nullptr;

GlobalLogCapture::GlobalLogCapture() {
  sCurrent = this;
  BriselUtils::SetLogger(reinterpret_cast<void*>(&GlobalLogCapture::logFunction), nullptr);
}

GlobalLogCapture::~GlobalLogCapture() {
  BriselUtils::SetLogger(nullptr, nullptr);
  sCurrent = nullptr;
}

std::vector<std::string> GlobalLogCapture::messages() const { return MessagesOf(mLines); }

void GlobalLogCapture::logFunction(int level, const char* module, const char* component,
                                   const char* field1, const char* field2, const char* format,
                                   ...) {
  if (sCurrent == nullptr) return;
  va_list args;
  va_start(args, format);
  sCurrent->mLines.push_back(HostLogLine(level, module, component, field1, field2, format, args));
  va_end(args);
}

}  // namespace testhost
