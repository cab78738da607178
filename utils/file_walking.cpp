#include "utils/file_walking.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "utils/file_utils.h"
#include "utils/file_utils_internal.h"
#include "utils/no_throw.h"

namespace BriselUtils {
namespace FileUtils {

namespace {

struct OpenFolder {
  DIR* dir;
  std::string relative;
  // Its name in the folder below which it lies (empty for the walked one).
  std::string name;
};

// The folders open on the way down; closed however the walk ends, with the
// errno of the failure kept for the caller.
struct OpenFolders {
  std::vector<OpenFolder> stack;
  ~OpenFolders() {
    const int saved = errno;
    for (const OpenFolder& folder : stack) closedir(folder.dir);
    errno = saved;
  }
};

// The entry `name` of the folder open as `dirFd`; false when it went away.
bool describe(int dirFd, const char* name, WalkEntry& entry) {
  struct stat status;
  if (fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  entry.isLink = S_ISLNK(status.st_mode);
  if (entry.isLink && fstatat(dirFd, name, &status, 0) != 0) status.st_mode = 0;
  entry.isFolder = S_ISDIR(status.st_mode);
  entry.isFile = S_ISREG(status.st_mode);
  return true;
}

// Hands the visitor's `leave` the folder on top of the stack, whose every
// entry has been visited.
bool leaveFolder(const OpenFolders& open, const WalkVisitor& visitor, WalkEntry& entry) {
  if (!visitor.leave || open.stack.size() < 2) return true;
  const OpenFolder& left = open.stack.back();
  entry.relative = left.relative;
  entry.isFolder = true;
  entry.isLink = false;
  entry.isFile = false;
  entry.folder = dirfd(open.stack[open.stack.size() - 2].dir);
  entry.name = left.name.c_str();
  return visitor.leave(entry, dirfd(left.dir));
}

// With descriptors relative to the open folder, so that no path grows past
// what the system takes; the standard library's directory iterators end the
// process when an allocation fails inside them.
bool walk(int folder, const WalkVisitor& visitor) {
  OpenFolders open;
  open.stack.reserve(16);
  const int topFd = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (topFd < 0) return false;
  DIR* top = fdopendir(topFd);
  if (top == nullptr) {
    close(topFd);
    return false;
  }
  // The duplicate shares the caller's position in the folder.
  rewinddir(top);
  open.stack.push_back({top, std::string(), std::string()});
  WalkEntry entry;
  while (!open.stack.empty()) {
    OpenFolder& current = open.stack.back();
    errno = 0;
    const dirent* found = readdir(current.dir);
    if (found == nullptr) {
      if (errno != 0 || !leaveFolder(open, visitor, entry)) return false;
      closedir(current.dir);
      open.stack.pop_back();
      continue;
    }
    const char* name = found->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const int dirFd = dirfd(current.dir);
    if (!describe(dirFd, name, entry)) {
      if (errno == ENOENT) continue;
      return false;
    }
    const size_t nameBytes = std::strlen(name);
    const size_t relativeBytes =
        current.relative.empty() ? nameBytes : current.relative.size() + 1 + nameBytes;
    if (relativeBytes > kMaxWalkPathBytes) {
      errno = ENAMETOOLONG;
      return false;
    }
    entry.relative = current.relative.empty() ? name : current.relative + "/" + name;
    entry.folder = dirFd;
    entry.name = name;
    const WalkStep step = visitor.visit(entry);
    if (step == WalkStep::kStop) return false;
    if (step == WalkStep::kSkipContents || !entry.isFolder || entry.isLink) continue;
    const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // What an unreadable folder holds would be left out: only a caller
      // whose result cannot tell goes on without it.
      if (errno == EACCES && visitor.skipUnreadable) continue;
      return false;
    }
    DIR* below = fdopendir(fd);
    if (below == nullptr) {
      close(fd);
      return false;
    }
    try {
      open.stack.push_back({below, entry.relative, name});
    } catch (...) {
      closedir(below);
      throw;
    }
  }
  return true;
}

// Removes the folder `name` of `folder` when it is empty (kSkipContents),
// or tells that its entries must go first (kContinue); kStop on a failure.
WalkStep removeIfEmpty(int folder, const char* name, bool makeWritable) {
  // A folder of the caller's own that it made read-only.
  if (makeWritable && fchmodat(folder, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
    return WalkStep::kStop;
  }
  if (unlinkat(folder, name, AT_REMOVEDIR) == 0) return WalkStep::kSkipContents;
  return errno == ENOTEMPTY || errno == EEXIST ? WalkStep::kContinue : WalkStep::kStop;
}

// Removes the entry `name` of `folder` itself, as removeIfEmpty tells.
WalkStep removeEntry(int folder, const char* name, bool makeWritable) {
  // Anything but a folder goes with its name; a folder refuses unlink.
  if (unlinkat(folder, name, 0) == 0) return WalkStep::kSkipContents;
  const int unlinkError = errno;
  if (unlinkError != EISDIR && unlinkError != EPERM) return WalkStep::kStop;
  const WalkStep step = removeIfEmpty(folder, name, makeWritable);
  if (step == WalkStep::kStop && errno == ENOTDIR) errno = unlinkError;
  return step;
}

// Removes everything below the folder open as `walked`.
bool removeContents(int walked, bool makeWritable) {
  WalkVisitor visitor;
  visitor.visit = [&](const WalkEntry& entry) {
    if (!entry.isFolder || entry.isLink) {
      return unlinkat(entry.folder, entry.name, 0) == 0 ? WalkStep::kContinue : WalkStep::kStop;
    }
    return removeIfEmpty(entry.folder, entry.name, makeWritable);
  };
  visitor.leave = [](const WalkEntry& entry, int) {
    return unlinkat(entry.folder, entry.name, AT_REMOVEDIR) == 0;
  };
  return walk(walked, visitor);
}

bool removeTree(int folder, const char* name, bool makeWritable) {
  const WalkStep top = removeEntry(folder, name, makeWritable);
  if (top != WalkStep::kContinue) return top == WalkStep::kSkipContents;
  const OwnedFd walked(openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return walked.valid() && removeContents(walked.get(), makeWritable) &&
         unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

}  // namespace

bool walkFolderAt(int folder, const WalkVisitor& visitor) {
  return noThrow(false, [&] { return walk(folder, visitor); });
}

bool walkFolder(const std::string& folder, const WalkVisitor& visitor) {
  const OwnedFd top(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return top.valid() && walkFolderAt(top.get(), visitor);
}

bool removeTreeAt(int folder, const char* name, bool makeWritable) {
  return noThrow(false, [&] { return removeTree(folder, name, makeWritable); });
}

bool emptyFolderAt(int folder, bool makeWritable) {
  if (makeWritable && fchmod(folder, S_IRWXU) != 0) return false;
  return noThrow(false, [&] { return removeContents(folder, makeWritable); });
}

bool removeEntryAt(int folder, const char* name) {
  const WalkStep step = removeEntry(folder, name, false);
  if (step == WalkStep::kContinue) errno = ENOTEMPTY;
  return step == WalkStep::kSkipContents;
}

namespace {

// The listings' result is true whatever the walk meets (their contract
// fixes it): an unreadable folder below lists itself, not what it holds.
WalkVisitor listingVisitor(std::function<WalkStep(const WalkEntry&)> visit) {
  WalkVisitor visitor;
  visitor.visit = std::move(visit);
  visitor.skipUnreadable = true;
  return visitor;
}

}  // namespace

bool GetFilePathsAtPath(const std::string& path, std::vector<std::string>& paths, bool recursive,
                        void* logger) {
  noThrow(false, [&] {
    return walkFolder(path, listingVisitor([&](const WalkEntry& entry) {
                        if (!recursive && entry.isFolder) return WalkStep::kSkipContents;
                        std::string full = path;
                        if (AppendPath(full, entry.relative, logger)) paths.push_back(full);
                        return WalkStep::kContinue;
                      }));
  });
  return true;
}

bool GetFilePathsWithExtensionAtPath(const std::string& path, const std::string& extension,
                                     std::vector<std::string>& paths, bool recursive,
                                     void* logger) {
  noThrow(false, [&] {
    const std::string suffix =
        !extension.empty() && extension[0] == '.' ? extension : "." + extension;
    return walkFolder(
        path, listingVisitor([&](const WalkEntry& entry) {
          if (!recursive && entry.isFolder) return WalkStep::kSkipContents;
          const std::string& relative = entry.relative;
          if (relative.size() > suffix.size() &&
              relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::string full = path;
            if (AppendPath(full, relative, logger)) paths.push_back(full);
          }
          return WalkStep::kContinue;
        }));
  });
  return true;
}

}  // namespace FileUtils
}  // namespace BriselUtils
