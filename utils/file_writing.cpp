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

bool writeAllBytes(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

uint64_t randomTag() {
  uint64_t tag = 0;
  if (getrandom(&tag, sizeof tag, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof tag)) {
    tag = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
          (static_cast<uint64_t>(getpid()) << 32) ^ reinterpret_cast<uintptr_t>(&tag);
  }
  return tag;
}

// Creates a new, unique file beside `path` with `mode` (before the umask);
// returns its descriptor or -1.
int createSiblingTemp(const std::string& path, mode_t mode, std::string& tempPath) {
  std::string folder = dirName(path);
  std::string stem = baseName(path).substr(0, 64);
  for (int attempt = 0; attempt < 64; ++attempt) {
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(randomTag()));
    std::string candidate = folder + "/." + stem + "." + tag + ".tmp";
    int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      // Handed over without an allocation, which could fail and strand the file.
      tempPath.swap(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The replacement of an existing file takes its mode, and its owner and
// group where the process may give them; the mode is set before any byte is
// written, so a private file's content is never readable by others. A new
// file gets the mode a plain create gives (0666 before the umask).
int createReplacement(const std::string& path, std::string& tempPath) {
  struct stat old;
  const bool replacing = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const int fd = createSiblingTemp(path, replacing ? 0600 : 0666, tempPath);
  if (fd < 0 || !replacing) return fd;
  // Giving the file away is a privilege; failing to is no reason to stop.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
  }
  if (fchmod(fd, old.st_mode & 07777) != 0) {
    close(fd);
    unlink(tempPath.c_str());
    return -1;
  }
  return fd;
}

bool writeFile(const std::string& path, const std::string& content) {
  if (path.empty()) return false;
  // Everything that allocates comes before the auxiliary file exists.
  const std::string folderPath = dirName(path);
  std::string tempPath;
  int fd = createReplacement(path, tempPath);
  if (fd < 0) return false;
  bool ok = writeAllBytes(fd, content) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tempPath.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(tempPath.c_str());
    return false;
  }
  // The rename itself survives a crash only once the folder is synced.
  int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

}  // namespace

bool CreateFileWithContentAtPath(const std::string& path, const std::string& content,
                                 void* /*logger*/) {
  return noThrow(false, [&] { return writeFile(path, content); });
}

}  // namespace FileUtils
}  // namespace BriselUtils
