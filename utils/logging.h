// The utility library's logging hook: process-wide log targets that the host
// sets at run time, and the rule that picks the one target of each line.
#ifndef TESSALY_UTILS_LOGGING_H_
#define TESSALY_UTILS_LOGGING_H_

#define BRISEL_EXPORT __attribute__((visibility("default")))

extern "C" {
// The calling form of the host's log function: level, module, component, two
// further texts (always empty from this library), a printf format and its
// arguments.
typedef void (*BriselLogMessageFn)(int level, const char* module, const char* component,
                                   const char* field1, const char* field2, const char* format, ...);

// Process-wide log function; null means none. Zero at load.
BRISEL_EXPORT extern BriselLogMessageFn briselUtilsLogMessageFnPtr;
// Process-wide logger object (see BriselUtils::ILogger); null means none.
BRISEL_EXPORT extern void* briselUtilsLogger;
}

namespace BriselUtils {

// A logger object as the library sees it: its seventh virtual operation is
// `log`. The library calls nothing else on it, never owns or frees it, and
// always passes an empty text as the second argument. The six slots before it
// are reserved for the object's own use.
class ILogger {
 public:
  virtual void reserved1() {}
  virtual void reserved2() {}
  virtual void reserved3() {}
  virtual void reserved4() {}
  virtual void reserved5() {}
  virtual void reserved6() {}
  virtual void log(int level, const char* text, const char* component, const char* format, ...) = 0;

 protected:
  ~ILogger() = default;
};

// Stores `logFunction` in briselUtilsLogMessageFnPtr and `logger` in
// briselUtilsLogger, both unconditionally (null clears). Always true.
BRISEL_EXPORT bool SetLogger(void* logFunction, void* logger);

// The module name passed to the process-wide log function.
inline constexpr const char* kBriselUtilsModule = "BriselUtils";

// Routes one line: to the per-call `logger` when non-null, else to the
// process-wide function, else to the process-wide logger object, else nowhere.
// `format` is always a fixed text of the library; outside texts travel only as
// its arguments (C types: const char*, int, ...).
template <typename... Args>
void LogLine(void* logger, int level, const char* component, const char* format, Args... args) {
  if (logger != nullptr) {
    static_cast<ILogger*>(logger)->log(level, "", component, format, args...);
    return;
  }
  if (BriselLogMessageFn fn = briselUtilsLogMessageFnPtr) {
    fn(level, kBriselUtilsModule, component, "", "", format, args...);
    return;
  }
  if (void* global = briselUtilsLogger) {
    static_cast<ILogger*>(global)->log(level, "", component, format, args...);
  }
}

}  // namespace BriselUtils

#endif  // TESSALY_UTILS_LOGGING_H_
