// Writing a whole file, CreateFileWithContentAtPath (declared in
// file_utils.h): the bytes go to a temporary file made beside it, which is
// renamed over the path through one descriptor of the folder.
#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "utils/file_utils.h"
#include "utils/file_utils_internal.h"
#include "utils/no_throw.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

uint64_t randomTag() {
  uint64_t tag = 0;
  if (getrandom(&tag, sizeof tag, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof tag)) {
    tag = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
          (static_cast<uint64_t>(getpid()) << 32) ^ reinterpret_cast<uintptr_t>(&tag);
  }
  return tag;
}

// Creates a new, unique file in the folder open as `folder`, named after
// `name`, with `mode` (before the umask); returns its descriptor or -1.
int createSiblingTemp(int folder, const std::string& name, mode_t mode, std::string& tempName) {
  const std::string stem = name.substr(0, 64);
  for (int attempt = 0; attempt < 64; ++attempt) {
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(randomTag()));
    std::string candidate = "." + stem + "." + tag + ".tmp";
    int fd = openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
    if (fd >= 0) {
      // Handed over without an allocation, which could fail and strand the file.
      tempName.swap(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The replacement of an existing file takes its mode, and its owner and
// group where the process may give them; the mode is set before any byte is
// written, so a private file's content is never readable by others. Its
// set-id bits stay only where its owner (group) did: a file the process
// could not give back to its owner is the process's own. They are left in
// `setIdBits` to be set once the bytes are in (a write by an unprivileged
// process clears them). A new file, and the file that replaces a symbolic
// link, gets the mode a plain create gives (0666 before the umask): the mode
// of whatever a link names is not the old file's.
int createReplacement(int folder, const std::string& name, std::string& tempName, mode_t& mode,
                      mode_t& setIdBits) {
  struct stat old;
  const bool replacing =
      fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  setIdBits = 0;
  const int fd = createSiblingTemp(folder, name, replacing ? 0600 : 0666, tempName);
  if (fd < 0 || !replacing) return fd;
  // Giving the file away is a privilege; failing to is no reason to stop.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
  }
  struct stat made;
  mode = old.st_mode & 01777;
  if (fstat(fd, &made) != 0 || fchmod(fd, mode) != 0) {
    close(fd);
    unlinkat(folder, tempName.c_str(), 0);
    return -1;
  }
  setIdBits = keptSetIdBits(old, made);
  return fd;
}

bool writeFileIn(int folder, const std::string& name, const std::string& content) {
  std::string tempName;
  mode_t mode = 0;
  mode_t setIdBits = 0;
  int fd = createReplacement(folder, name, tempName, mode, setIdBits);
  if (fd < 0) return false;
  bool ok = writeAll(fd, content.data(), content.size()) &&
            (setIdBits == 0 || fchmod(fd, mode | setIdBits) == 0) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && renameat(folder, tempName.c_str(), folder, name.c_str()) == 0;
  if (!ok) {
    unlinkat(folder, tempName.c_str(), 0);
    return false;
  }
  // The rename itself survives a crash only once the folder is synced (a
  // folder the process may not read cannot be).
  fsync(folder);
  return true;
}

// Every step after the folder is found goes through its descriptor: by
// path, the folder could be another one by the time the file is renamed
// into it (or removed from it after a failure).
bool writeFile(const std::string& path, const std::string& content) {
  // A path that ends in "/" names no file.
  if (path.empty() || path.back() == '/') return false;
  // Everything that allocates comes before the auxiliary file exists.
  const std::string name = baseName(path);
  const OwnedFd folder(openFolderToActIn(dirName(path)));
  return folder.valid() && writeFileIn(folder.get(), name, content);
}

}  // namespace

bool writeFileAt(int folder, const std::string& name, const std::string& content) {
  return noThrow(false, [&] { return writeFileIn(folder, name, content); });
}

bool CreateFileWithContentAtPath(const std::string& path, const std::string& content,
                                 void* /*logger*/) {
  return noThrow(false, [&] { return writeFile(path, content); });
}

}  // namespace FileUtils
}  // namespace BriselUtils
