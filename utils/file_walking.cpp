#include "utils/file_walking.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "utils/file_utils.h"
#include "utils/no_throw.h"

namespace BriselUtils {
namespace FileUtils {

namespace {

struct OpenFolder {
  DIR* dir;
  std::string relative;
};

// The folders open on the way down; closed however the walk ends.
struct OpenFolders {
  std::vector<OpenFolder> stack;
  ~OpenFolders() {
    for (const OpenFolder& folder : stack) closedir(folder.dir);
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

// With descriptors relative to the open folder, so that no path grows past
// what the system takes; the standard library's directory iterators end the
// process when an allocation fails inside them.
bool walk(const std::string& folder, const std::function<bool(const WalkEntry&)>& visit) {
  OpenFolders open;
  open.stack.reserve(16);
  DIR* top = opendir(folder.c_str());
  if (top == nullptr) return false;
  open.stack.push_back({top, std::string()});
  WalkEntry entry;
  while (!open.stack.empty()) {
    OpenFolder& current = open.stack.back();
    errno = 0;
    const dirent* found = readdir(current.dir);
    if (found == nullptr) {
      if (errno != 0) return false;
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
    entry.relative = current.relative.empty() ? name : current.relative + "/" + name;
    entry.folder = dirFd;
    entry.name = name;
    if (!visit(entry) || !entry.isFolder || entry.isLink) continue;
    if (open.stack.size() > kMaxWalkDepth) return false;
    const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // A folder the process may not read is left out, not a failure.
      if (errno == EACCES) continue;
      return false;
    }
    DIR* below = fdopendir(fd);
    if (below == nullptr) {
      close(fd);
      return false;
    }
    try {
      open.stack.push_back({below, entry.relative});
    } catch (...) {
      closedir(below);
      throw;
    }
  }
  return true;
}

}  // namespace

bool walkFolder(const std::string& folder, const std::function<bool(const WalkEntry&)>& visit) {
  return noThrow(false, [&] { return walk(folder, visit); });
}

bool GetFilePathsAtPath(const std::string& path, std::vector<std::string>& paths, bool recursive,
                        void* logger) {
  noThrow(false, [&] {
    return walkFolder(path, [&](const WalkEntry& entry) {
      if (!recursive && entry.isFolder) return false;
      std::string full = path;
      if (AppendPath(full, entry.relative, logger)) paths.push_back(full);
      return true;
    });
  });
  return true;
}

bool GetFilePathsWithExtensionAtPath(const std::string& path, const std::string& extension,
                                     std::vector<std::string>& paths, bool recursive,
                                     void* logger) {
  noThrow(false, [&] {
    const std::string suffix =
        !extension.empty() && extension[0] == '.' ? extension : "." + extension;
    return walkFolder(path, [&](const WalkEntry& entry) {
      if (!recursive && entry.isFolder) return false;
      const std::string& relative = entry.relative;
      if (relative.size() > suffix.size() &&
          relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0) {
        std::string full = path;
        if (AppendPath(full, relative, logger)) paths.push_back(full);
      }
      return true;
    });
  });
  return true;
}

}  // namespace FileUtils
}  // namespace BriselUtils
