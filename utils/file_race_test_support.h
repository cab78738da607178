// Stand-ins for the C library's open, openat, mkdir, mkdirat, fstatat,
// unlink, unlinkat, rmdir, remove, opendir and readdir for the tests of the
// file toolkit under items that change while it works (exported, so that
// the standard library's calls come here too). Include it in one source
// file of a test program. The first time a file
// named "victim" is opened after a case arms gBeforeVictimOpens, another
// process seems to replace something on the way to it just before the open
// goes through; the first time an entry named "victim" is about to be
// removed after a case arms gBeforeVictimRemoved, just before the removal
// goes through; the first time a folder named "victim" has been made after
// a case arms gAfterVictimFolderMade, it seems to do so just after; the
// first time "victim" has been opened for a listing (opendir, or open or
// openat of a folder to read, whatever its result) after a case arms
// gAfterVictimListingOpened, just after that;
// the first time an entry named "victim" has been looked at by fstatat
// (with success) after a case arms gAfterVictimStatted, just after that.
// While a case sets gVictimListingBreaks, every read of the listing of a
// folder named "victim" fails as a broken disk makes it fail (EIO). The
// name is "victim" unless a case sets gVictimName.
#ifndef TESSALY_UTILS_FILE_RACE_TEST_SUPPORT_H_
#define TESSALY_UTILS_FILE_RACE_TEST_SUPPORT_H_

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

std::function<void()> gBeforeVictimOpens;
std::function<void()> gBeforeVictimRemoved;
std::function<void()> gAfterVictimFolderMade;
std::function<void()> gAfterVictimListingOpened;
std::function<void()> gAfterVictimStatted;
bool gVictimListingBreaks = false;

// The name of the item the stand-ins change; a case whose item has a fixed
// name of its own may set another (and put this one back).
const char* gVictimName = "victim";

bool namesVictim(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, gVictimName) == 0;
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

// Runs the armed change for a listing when the open of `path` was one;
// returns `result` with errno as the open left it.
int afterOpening(const char* path, int flags, int result) {
  if ((flags & O_DIRECTORY) != 0 && (flags & O_PATH) == 0) {
    const int error = errno;
    runOnce(gAfterVictimListingOpened, path);
    errno = error;
  }
  return result;
}

template <typename Function>
Function realFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The listing is of a folder named "victim" (its path, as the system has it).
bool listsVictim(DIR* dir) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd(dir));
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length < 0) return false;
  target[length] = '\0';
  return namesVictim(target);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
  static const auto real = realFunction<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = beforeOpening(path, flags, arguments);
  va_end(arguments);
  return afterOpening(path, flags, real(path, flags, mode));
}

extern "C" __attribute__((visibility("default"))) int openat(int folder, const char* path,
                                                             int flags, ...) {
  static const auto real = realFunction<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = beforeOpening(path, flags, arguments);
  va_end(arguments);
  return afterOpening(path, flags, real(folder, path, flags, mode));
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

extern "C" __attribute__((visibility("default"))) int fstatat(int folder, const char* path,
                                                              struct stat* status, int flags) {
  static const auto real = realFunction<int (*)(int, const char*, struct stat*, int)>("fstatat");
  const int result = real(folder, path, status, flags);
  if (result == 0) runOnce(gAfterVictimStatted, path);
  return result;
}

extern "C" __attribute__((visibility("default"))) int unlink(const char* path) {
  static const auto real = realFunction<int (*)(const char*)>("unlink");
  runOnce(gBeforeVictimRemoved, path);
  return real(path);
}

extern "C" __attribute__((visibility("default"))) int unlinkat(int folder, const char* path,
                                                               int flags) {
  static const auto real = realFunction<int (*)(int, const char*, int)>("unlinkat");
  runOnce(gBeforeVictimRemoved, path);
  return real(folder, path, flags);
}

extern "C" __attribute__((visibility("default"))) int rmdir(const char* path) {
  static const auto real = realFunction<int (*)(const char*)>("rmdir");
  runOnce(gBeforeVictimRemoved, path);
  return real(path);
}

extern "C" __attribute__((visibility("default"))) int remove(const char* path) {
  static const auto real = realFunction<int (*)(const char*)>("remove");
  runOnce(gBeforeVictimRemoved, path);
  return real(path);
}

extern "C" __attribute__((visibility("default"))) DIR* opendir(const char* path) {
  static const auto real = realFunction<DIR* (*)(const char*)>("opendir");
  DIR* const dir = real(path);
  // The caller reads errno of a listing that could not be opened.
  const int error = errno;
  runOnce(gAfterVictimListingOpened, path);
  errno = error;
  return dir;
}

extern "C" __attribute__((visibility("default"))) struct dirent* readdir(DIR* dir) {
  static const auto real = realFunction<struct dirent* (*)(DIR*)>("readdir");
  if (gVictimListingBreaks && listsVictim(dir)) {
    errno = EIO;
    return nullptr;
  }
  return real(dir);
}

#endif  // TESSALY_UTILS_FILE_RACE_TEST_SUPPORT_H_
