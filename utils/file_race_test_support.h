// Stand-ins for the C library's open, openat, mkdir and mkdirat for the
// tests of the file toolkit under items that change while it works
// (exported, so that the standard library's calls come here too). Include
// it in one source file of a test program. The first time a file named
// "victim" is opened after a case arms gBeforeVictimOpens, another process
// seems to replace something on the way to it just before the open goes
// through; the first time a folder named "victim" has been made after a
// case arms gAfterVictimFolderMade, it seems to do so just after.
#ifndef TESSALY_UTILS_FILE_RACE_TEST_SUPPORT_H_
#define TESSALY_UTILS_FILE_RACE_TEST_SUPPORT_H_

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace {

std::function<void()> gBeforeVictimOpens;
std::function<void()> gAfterVictimFolderMade;

bool namesVictim(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, "victim") == 0;
}

// Runs the armed change once, when `path` names the victim.
void runOnce(std::function<void()>& armed, const char* path) {
  if (armed && namesVictim(path)) {
    const std::function<void()> change = std::move(armed);
    armed = nullptr;
    change();
  }
}

// Runs the armed change when `path` names the victim; returns the mode the
// open was given.
mode_t beforeOpening(const char* path, int flags, va_list arguments) {
  const mode_t mode =
      (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
  runOnce(gBeforeVictimOpens, path);
  return mode;
}

template <typename Function>
Function realFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
  static const auto real = realFunction<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = beforeOpening(path, flags, arguments);
  va_end(arguments);
  return real(path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int openat(int folder, const char* path,
                                                             int flags, ...) {
  static const auto real = realFunction<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = beforeOpening(path, flags, arguments);
  va_end(arguments);
  return real(folder, path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int mkdir(const char* path, mode_t mode) {
  static const auto real = realFunction<int (*)(const char*, mode_t)>("mkdir");
  const int result = real(path, mode);
  if (result == 0) runOnce(gAfterVictimFolderMade, path);
  return result;
}

extern "C" __attribute__((visibility("default"))) int mkdirat(int folder, const char* path,
                                                              mode_t mode) {
  static const auto real = realFunction<int (*)(int, const char*, mode_t)>("mkdirat");
  const int result = real(folder, path, mode);
  if (result == 0) runOnce(gAfterVictimFolderMade, path);
  return result;
}

#endif  // TESSALY_UTILS_FILE_RACE_TEST_SUPPORT_H_
