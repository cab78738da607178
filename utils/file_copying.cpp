#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "utils/file_utils.h"
#include "utils/file_utils_internal.h"
#include "utils/file_walking.h"
#include "utils/logging.h"
#include "utils/no_throw.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

namespace fs = std::filesystem;

constexpr const char* kComponent = "FileUtils";

bool sameItem(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The canonical form of a path that need not exist yet: its longest existing
// ancestor resolved (links included), the missing rest appended.
std::string resolvedPath(const std::string& path) {
  const std::string standard = standardizedPath(path);
  // Walked up by cutting the text, and the missing rest taken from the
  // standard form once: copying the path at every level made a long path
  // cost time that grows with the square of its length.
  std::string existing = standard;
  for (;;) {
    std::string result;
    // No path of PATH_MAX bytes or more resolves.
    if (existing.size() < PATH_MAX && realPath(existing, result)) {
      // `existing` is a leading part of `standard`, but for the "." that a
      // relative path of one component ends in.
      size_t restStart = 0;
      if (existing != "." || standard == ".") {
        restStart = existing.size() + (existing == "/" || existing == standard ? 0 : 1);
      }
      if (restStart < standard.size()) {
        if (result != "/") result += '/';
        result.append(standard, restStart, std::string::npos);
      }
      return result;
    }
    if (!toParentFolder(existing)) return standard;
  }
}

// A copy that would change nothing or never end: onto the source itself
// (another name or a hard link of it), or a folder into itself.
bool copiesOntoItself(const std::string& source, const std::string& destination) {
  struct stat from;
  struct stat to;
  if (stat(source.c_str(), &from) != 0) return false;
  if (stat(destination.c_str(), &to) == 0 && sameItem(from, to)) return true;
  if (!S_ISDIR(from.st_mode)) return false;
  const std::string folder = resolvedPath(source);
  const std::string target = resolvedPath(destination);
  return target == folder ||
         (target.size() > folder.size() && target.compare(0, folder.size(), folder) == 0 &&
          (folder == "/" || target[folder.size()] == '/'));
}

bool writeAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the regular file `name` of the folder open as `folder` (AT_FDCWD
// for a path) to a new file at `destination`, with the source's mode once
// every byte is there. The file is opened first and checked after, by its
// descriptor: a name checked and then opened again could by then be a link
// to another file, or a FIFO that never answers the open. A copy that fails
// leaves no file behind.
bool copyRegularFile(int folder, const char* name, const std::string& destination) {
  // Taken before anything is opened: an allocation that fails throws.
  std::vector<char> buffer(65536);
  const int in = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat status;
  int out = -1;
  bool ok = fstat(in, &status) == 0 && S_ISREG(status.st_mode);
  if (ok) {
    out = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ok = out >= 0;
  }
  while (ok) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = writeAll(out, buffer.data(), static_cast<size_t>(n));
  }
  ok = ok && fchmod(out, status.st_mode & 07777) == 0;
  if (out >= 0) {
    ok = close(out) == 0 && ok;
    if (!ok) unlink(destination.c_str());
  }
  close(in);
  return ok;
}

// Copies one item (a folder with everything below it) to a destination that
// does not exist; links are copied as links, never followed.
bool copyItem(const std::string& source, const std::string& destination) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(source, error);
  if (error) return false;
  if (fs::is_symlink(status)) {
    fs::copy_symlink(source, destination, error);
    return !error;
  }
  if (fs::is_regular_file(status)) return copyRegularFile(AT_FDCWD, source.c_str(), destination);
  if (!fs::is_directory(status)) return false;
  if (!fs::create_directory(destination, source, error) || error) return false;
  bool ok = true;
  const bool walked = walkFolder(source, [&](const WalkEntry& entry) {
    const std::string from = source + "/" + entry.relative;
    const std::string to = destination + "/" + entry.relative;
    if (entry.isLink) {
      fs::copy_symlink(from, to, error);
    } else if (entry.isFolder) {
      fs::create_directory(to, from, error);
    } else if (entry.isFile) {
      if (!copyRegularFile(entry.folder, entry.name, to)) {
        error = std::make_error_code(std::errc::io_error);
      }
    } else {
      error = std::make_error_code(std::errc::not_supported);
    }
    if (error) ok = false;
    return ok;
  });
  return walked && ok;
}

bool copy(const std::string& source, const std::string& destination, bool overwrite, void* logger) {
  auto failed = [&] {
    LogLine(logger, 50, kComponent, "Error Failed to copy src file '%s' to dst file '%s'.",
            source.c_str(), destination.c_str());
    return false;
  };
  // Checked before anything is deleted or made.
  if (!source.empty() && !destination.empty() && copiesOntoItself(source, destination)) {
    return failed();
  }
  bool sourceIsFolder = false;
  if (overwrite && PathExists(source, sourceIsFolder, logger) && !sourceIsFolder &&
      !DeleteFileAtPath(destination)) {
    LogLine(logger, 50, kComponent, "Unable to delete destination file '%s'.", destination.c_str());
    return false;
  }
  if (!destination.empty()) CreateDirectoryAtPath(dirName(destination), false, logger);
  struct stat st;
  // A folder copy into an existing folder would merge silently; the copy must
  // fail instead, as it does for a file.
  if (source.empty() || destination.empty() || lstat(destination.c_str(), &st) == 0 ||
      !copyItem(source, destination)) {
    return failed();
  }
  return true;
}

}  // namespace

bool CopyFileFromSourceToDestination(const std::string& source, const std::string& destination,
                                     bool overwrite, void* logger) {
  return noThrow(false, [&] { return copy(source, destination, overwrite, logger); });
}

}  // namespace FileUtils
}  // namespace BriselUtils
