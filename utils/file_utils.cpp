#include "utils/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "utils/child_process.h"
#include "utils/file_reading.h"
#include "utils/file_utils_internal.h"
#include "utils/file_walking.h"
#include "utils/logging.h"
#include "utils/no_throw.h"
#include "utils/string_utils.h"

namespace BriselUtils {
namespace FileUtils {

namespace {

constexpr const char* kComponent = "FileUtils";
constexpr const char* kDirectoryNotPresent = "Directory to open not present at location '%s'";
constexpr const char* kHiddenListName = ".hidden";
constexpr const char* kOpenerEnvVar = "BRISEL_FILEUTILS_OPENER";
constexpr const char* kDefaultOpener = "xdg-open";

}  // namespace

namespace {

// Where dirName(path) lies in the text: its first bytes, as many as the
// result tells, or, where it is no leading part of the text (0), `other`.
size_t parentLength(const std::string& path, const char*& other) {
  const size_t end = path.find_last_not_of('/');
  const size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
  if (slash != std::string::npos) {
    const size_t parentEnd = path.find_last_not_of('/', slash);
    if (parentEnd != std::string::npos) return parentEnd + 1;
  }
  // The parent of "", "a", "/a", "//" ... is "." or "/".
  const bool onlySlashes = end == std::string::npos && !path.empty();
  other = slash != std::string::npos || onlySlashes ? "/" : ".";
  return 0;
}

}  // namespace

bool toParentFolder(std::string& path) {
  const char* other = nullptr;
  const size_t length = parentLength(path, other);
  if (length > 0) {
    path.resize(length);
    return true;
  }
  if (path == other) return false;
  path = other;
  return true;
}

std::string dirName(const std::string& path) {
  std::string parent = path;
  toParentFolder(parent);
  return parent;
}

std::string baseName(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path.empty() ? "" : "/";
  size_t slash = path.rfind('/', end);
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(start, end + 1 - start);
}

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool listFolderAt(int folder, const char* name, std::vector<std::string>& names) {
  OwnedFd fd(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* const opened = fd.valid() ? ::fdopendir(fd.get()) : nullptr;
  if (opened == nullptr) return false;
  fd.release();
  // Closed also when a name cannot be kept.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opened, &::closedir);
  for (;;) {
    // A read that fails ends the listing as the folder's end does: only
    // errno tells a listing that left names out from a whole one.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) return errno == 0;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
}

bool listFolder(const std::string& path, std::vector<std::string>& names) {
  return listFolderAt(AT_FDCWD, path.c_str(), names);
}

bool realPath(const std::string& path, std::string& out) {
  const std::unique_ptr<char, void (*)(void*)> resolved(
      path.empty() ? nullptr : ::realpath(path.c_str(), nullptr), &std::free);
  if (resolved == nullptr) return false;
  out = resolved.get();
  return true;
}

int openFolderToActInAt(int folder, const char* name, bool noFollow) {
  const int flags = O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
  const int fd = ::openat(folder, name, O_RDONLY | flags);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::openat(folder, name, O_PATH | flags);
}

int openFolderToActIn(const std::string& path) {
  return openFolderToActInAt(AT_FDCWD, path.c_str(), false);
}

bool setFolderMode(int folder, mode_t mode) {
  if (::fchmod(folder, mode) == 0) return true;
  if (errno != EBADF) return false;
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
  return ::chmod(link, mode) == 0;
}

bool writeAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

mode_t keptSetIdBits(const struct stat& original, const struct stat& made) {
  mode_t bits = 0;
  if ((original.st_mode & S_ISUID) != 0 && original.st_uid == made.st_uid) bits |= S_ISUID;
  if ((original.st_mode & S_ISGID) != 0 && original.st_gid == made.st_gid) bits |= S_ISGID;
  return bits;
}

void OwnedFd::reset(int fd) {
  if (mFd >= 0) {
    const int saved = errno;
    ::close(mFd);
    errno = saved;
  }
  mFd = fd;
}

bool openEntryFolder(const std::string& path, OwnedFd& folder, const char*& name) {
  const size_t end = path.find_last_not_of('/');
  const size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
  name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  // dirName(path), copied into a buffer of the process's own: no path of
  // PATH_MAX bytes or more opens.
  const char* other = nullptr;
  const size_t length = parentLength(path, other);
  const char* text = length > 0 ? path.data() : other;
  const size_t textLength = length > 0 ? length : std::strlen(other);
  char parent[PATH_MAX];
  if (textLength >= sizeof parent) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(parent, text, textLength);
  parent[textLength] = '\0';
  folder.reset(openFolderToActInAt(AT_FDCWD, parent, false));
  return folder.valid();
}

bool deleteEntryAt(int folder, const char* name) {
  struct stat st;
  return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || removeEntryAt(folder, name);
}

std::string homeFolderOf(const std::string& user) {
  if (user.empty()) {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
  }
  long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
  struct passwd record;
  struct passwd* found = nullptr;
  int rc = user.empty() ? ::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found)
                        : ::getpwnam_r(user.c_str(), &record, buffer.data(), buffer.size(), &found);
  if (rc != 0 || found == nullptr || found->pw_dir == nullptr) return "";
  return found->pw_dir;
}

namespace {

// The name that the parent's hidden list uses for the folder at `path`, and
// that parent, open to act in. The list is read, written and removed
// through it, as that folder's own entry: by path, a link put in its place
// by whoever may write the folder would have another file's bytes read and
// written back into the folder for all to read, or that file rewritten.
// False when the parent opened holds no such folder: by path, a link put in
// place of the parent after the folder was found would have the list of
// whatever folder it leads to changed.
bool hiddenListEntry(const std::string& path, OwnedFd& parent, std::string& name) {
  std::string standard = standardizedPath(path);
  name = baseName(standard);
  if (name.empty() || name == "/" || name == "." || name == ".." ||
      name.find('\n') != std::string::npos) {
    return false;
  }
  parent.reset(openFolderToActIn(dirName(standard)));
  struct stat status;
  return parent.valid() && ::fstatat(parent.get(), name.c_str(), &status, 0) == 0 &&
         S_ISDIR(status.st_mode);
}

// Calls `visit(line)` for each line of the list (the text between line
// breaks; a last line break ends the list, it starts no empty line). Lines
// are views into `text`: a list of many short lines is not copied line by
// line, which would take many times the list's size.
template <typename Visit>
void forEachLine(const std::string& text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    visit(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

bool checkFolderForFlagChange(const std::string& path, void* logger) {
  if (!isFolder(path)) {
    LogLine(logger, 40, kComponent, kDirectoryNotPresent, path.c_str());
    return false;
  }
  return true;
}

std::string fileUrlOf(const std::string& path) {
  std::string absolute;
  if (!realPath(path, absolute)) absolute = path;
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolute) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0x0F];
    }
  }
  return url;
}

// Makes the folder `name` in the folder open as `parent`, as
// CreateDirectoryAtPath makes each, and then holds the new folder in
// `parent`, for the next level. Its mode and owner are set through the
// descriptor of what was made: by path, the owner of the parent could have
// put a link in its place first and had the mode and owner of the file it
// names changed. The parent's owner is given only when the parent was not
// reached through a symbolic link.
// `madeIt` tells whether the folder was made.
bool makeOneFolder(OwnedFd& parent, const std::string& name, bool parentIsNoLink,
                   bool setPermissions, bool& madeIt) {
  madeIt = ::mkdirat(parent.get(), name.c_str(), 0775) == 0;
  if (!madeIt) return false;
  // The umask may have left the owner leave to write and search the
  // folder, not to read it.
  OwnedFd made(openFolderToActInAt(parent.get(), name.c_str(), true));
  if (!made.valid()) return false;
  if (setPermissions) {
    if (!setFolderMode(made.get(), 0775)) {
      ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
      return false;
    }
    struct stat parentStatus;
    if (parentIsNoLink && ::fstat(parent.get(), &parentStatus) == 0) {
      // Ownership is best effort: only a privileged process may give it away.
      if (::fchownat(made.get(), "", parentStatus.st_uid, parentStatus.st_gid, AT_EMPTY_PATH) !=
          0) {
      }
    }
  }
  parent.reset(made.release());
  return true;
}

// The existing folder at `path` below which the missing ones are made,
// open, and whether `path` names it without a symbolic link at its end.
bool openExistingParent(const std::string& path, OwnedFd& folder, bool& isNoLink) {
  folder.reset(openFolderToActIn(path));
  struct stat opened;
  struct stat named;
  if (!folder.valid() || ::fstat(folder.get(), &opened) != 0) return false;
  isNoLink = ::lstat(path.c_str(), &named) == 0 && !S_ISLNK(named.st_mode) &&
             named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
  return true;
}

}  // namespace

bool AppendPath(std::string& path, const std::string& component, void* /*logger*/) {
  return noThrow(false, [&]() -> bool {
    if (path.empty() || component.empty()) return false;
    size_t start = component.find_first_not_of('/');
    // Room first, so that a failure leaves the path as it was.
    path.reserve(path.size() + 1 + (start == std::string::npos ? 0 : component.size() - start));
    if (path.back() != '/') path += '/';
    if (start != std::string::npos) path.append(component, start, std::string::npos);
    return true;
  });
}

bool GetFileNameFromPath(const std::string& path, std::string& out, void* /*logger*/) {
  return noThrow(false, [&]() -> bool {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) out = path.substr(slash + 1);
    return true;
  });
}

bool GetParentDirectory(std::string& path) {
  return noThrow(false, [&]() -> bool {
    if (path.empty()) return false;
    path = dirName(path);
    return true;
  });
}

bool RemoveSeparatorAtEnd(std::string& path) {
  if (path.empty()) return false;
  size_t end = path.find_last_not_of('/');
  path.erase(end == std::string::npos ? 0 : end + 1);
  return true;
}

std::string standardizedPath(const std::string& path) {
  if (path.empty()) return path;
  std::string text = path;
  if (text[0] == '~') {
    size_t slash = text.find('/');
    std::string user = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home = homeFolderOf(user);
    if (!home.empty()) text = home + (slash == std::string::npos ? "" : text.substr(slash));
  }
  bool absolute = text[0] == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && absolute) {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '/';
    result += parts[i];
  }
  return result.empty() ? "." : result;
}

std::string StandardizePath(const std::string& path) {
  return noThrow(std::string(), [&] { return standardizedPath(path); });
}

bool ConvertPathToOSPath(std::string& path) {
  return noThrow(false, [&]() -> bool {
    // Made aside, so that a failure leaves the path as it was.
    std::string converted = path;
    StringUtils::Replace(converted, "\\", "/");
    std::string standard = standardizedPath(converted);
    path.swap(standard);
    return true;
  });
}

bool getAbsoluteFilePath(const std::string& path, std::string& out) {
  return noThrow(false, [&]() -> bool {
    if (realPath(path, out)) return true;
    out = path;
    return false;
  });
}

bool PathExists(const std::string& path, void* /*logger*/) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool PathExists(const std::string& path, bool& isDirectory, void* /*logger*/) {
  struct stat st;
  bool exists = !path.empty() && ::stat(path.c_str(), &st) == 0;
  isDirectory = exists && S_ISDIR(st.st_mode);
  return exists;
}

bool isDirectoryEmpty(const std::string& path) {
  return noThrow(false, [&]() -> bool {
    std::vector<std::string> names;
    if (path.empty() || !listFolder(path, names)) return false;
    return names.empty() || (names.size() == 1 && names[0] == ".DS_Store");
  });
}

bool GetFileSize(const std::string& path, uint64_t& size) {
  size = 0;
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool makeFolderPath(const std::string& path, bool setPermissions, OwnedFd* innermost,
                    bool& madeAny) {
  madeAny = false;
  struct stat st;
  if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return false;
    if (innermost != nullptr) innermost->reset(openFolderToActIn(path));
    return true;
  }
  // No folder can be made by a path the system refuses as too long; such a
  // text could also name as many levels as it has bytes.
  if (path.empty() || path.size() >= PATH_MAX) return false;
  // The missing folders, innermost first, found without recursion: a path
  // text can name as many levels as it has bytes.
  std::vector<std::string> missing = {path};
  for (;;) {
    std::string parent = dirName(missing.back());
    // A path that is its own dirname and still cannot be stat'ed ("." in a
    // removed working folder) has nothing left to make.
    if (parent == missing.back()) return false;
    if (::stat(parent.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      break;
    }
    missing.push_back(std::move(parent));
  }
  // Each level is made in the one made before it, held open: by path, a
  // folder just made (and perhaps given to another user) could be a link
  // by the time the next is made in it.
  OwnedFd parent;
  bool parentIsNoLink = false;
  if (!openExistingParent(dirName(missing.back()), parent, parentIsNoLink)) return false;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    bool made = false;
    const bool ok = makeOneFolder(parent, baseName(*it), parentIsNoLink, setPermissions, made);
    madeAny = madeAny || made;
    if (!ok) return false;
    parentIsNoLink = true;
  }
  if (innermost != nullptr) innermost->reset(parent.release());
  return true;
}

bool CreateDirectoryAtPath(const std::string& path, bool setPermissions, void* /*logger*/) {
  return noThrow(false, [&] {
    bool madeAny = false;
    return makeFolderPath(path, setPermissions, nullptr, madeAny);
  });
}

bool DeleteDirectoryAtPath(const std::string& path, bool recursive, void* logger, bool logSuccess) {
  return noThrow(false, [&]() -> bool {
    if (path.empty()) return false;
    auto failed = [&] {
      const std::string description = std::strerror(errno);
      LogLine(logger, 40, kComponent, "Failed to remove file. Error: %s", description.c_str());
      return false;
    };
    // Every step acts on the entry through one descriptor of the folder
    // that holds it: by path, a link put in place of a folder on the way
    // between two steps would have another entry looked at or removed, and
    // true answered for it.
    OwnedFd folder;
    const char* name = nullptr;
    if (!openEntryFolder(path, folder, name)) return failed();
    bool listed = false;
    int listingError = 0;
    if (!recursive) {
      std::vector<std::string> names;
      errno = 0;
      listed = listFolderAt(folder.get(), name, names);
      listingError = errno;
      if (!names.empty()) return false;
    }
    // Through the walk's descriptors, so that a link put in place of a
    // folder on the way is removed itself, and nothing below it. Without
    // `recursive`, in one step that removes no folder with entries: what
    // the listing saw empty could since have been filled or replaced by a
    // full folder. A removal of nothing is a failure to the callers.
    struct stat st;
    const bool removed =
        ::fstatat(folder.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (recursive ? removeTreeAt(folder.get(), name, false) : removeEntryAt(folder.get(), name));
    if (!removed) {
      if (!recursive && errno == ENOTEMPTY) {
        // Entries came after an empty listing: as if it had seen them.
        if (listed) return false;
        // What the listing could not look into could not be emptied.
        if (listingError != 0) errno = listingError;
      }
      return failed();
    }
    if (logSuccess) {
      LogLine(logger, 30, kComponent, "Successfully deleted directory from path: %s. Recursive: %d",
              path.c_str(), recursive ? 1 : 0);
    }
    return true;
  });
}

bool DeleteFileAtPath(const std::string& path) {
  // The look and the removal act in one descriptor of the folder that holds
  // the entry: by path, a link put in place of a folder on the way between
  // them would have another entry removed. A folder that cannot be opened
  // is missing or closed to the process (nothing is there to it), unless
  // the process is out of descriptors.
  if (path.empty()) return true;
  OwnedFd folder;
  const char* name = nullptr;
  if (!openEntryFolder(path, folder, name)) return errno != EMFILE && errno != ENFILE;
  return deleteEntryAt(folder.get(), name);
}

bool RenamePathToPath(const std::string& from, const std::string& to, void* logger) {
  return noThrow(false, [&]() -> bool {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    int code = errno;
    std::string reason = std::strerror(code);
    LogLine(logger, 50, kComponent,
            "Failed to rename Error code (%d:%s) the directory from %s to %s.", code,
            reason.c_str(), from.c_str(), to.c_str());
    return false;
  });
}

bool SetMode(const std::string& path, int mode) {
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool HideDirectoryAtPath(const std::string& path, void* logger) {
  return noThrow(false, [&]() -> bool {
    if (!checkFolderForFlagChange(path, logger)) return false;
    OwnedFd parent;
    std::string name;
    if (!hiddenListEntry(path, parent, name)) return true;
    std::string text;
    // A list that is there but cannot be read (a link among them) stays as
    // it is: a list made from nothing would drop every other name it holds.
    struct stat status;
    if (::fstatat(parent.get(), kHiddenListName, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !readWholeFileAt(parent.get(), kHiddenListName, kMaxFileReadBytes, text)) {
      return true;
    }
    bool listed = false;
    forEachLine(text, [&](std::string_view line) { listed = listed || line == name; });
    if (listed) return true;
    if (!text.empty() && text.back() != '\n') text += '\n';
    text.append(name).append(1, '\n');
    writeFileAt(parent.get(), kHiddenListName, text);
    return true;
  });
}

bool UnHideDirectoryAtPath(const std::string& path, void* logger) {
  return noThrow(false, [&]() -> bool {
    if (!checkFolderForFlagChange(path, logger)) return false;
    OwnedFd parent;
    std::string name;
    std::string text;
    if (!hiddenListEntry(path, parent, name) ||
        !readWholeFileAt(parent.get(), kHiddenListName, kMaxFileReadBytes, text)) {
      return true;
    }
    std::string kept;
    kept.reserve(text.size());
    bool removed = false;
    bool onlyBlank = true;
    forEachLine(text, [&](std::string_view line) {
      if (line == name) {
        removed = true;
        return;
      }
      onlyBlank = onlyBlank && line.empty();
      kept.append(line).append(1, '\n');
    });
    if (!removed) return true;
    if (onlyBlank) {
      ::unlinkat(parent.get(), kHiddenListName, 0);
    } else {
      writeFileAt(parent.get(), kHiddenListName, kept);
    }
    return true;
  });
}

bool OpenDirectoryAtPath(const std::string& path, void* logger) {
  return noThrow(false, [&]() -> bool {
    if (!isFolder(path)) {
      LogLine(logger, 40, kComponent, kDirectoryNotPresent, path.c_str());
      return false;
    }
    const char* program = std::getenv(kOpenerEnvVar);
    if (program == nullptr || program[0] == '\0') program = kDefaultOpener;
    // The desktop's answer is not awaited.
    ChildProcess::launchDetached(program, {fileUrlOf(path)});
    return true;
  });
}

bool FlushFileBuffers(const std::string& /*path*/) { return true; }

}  // namespace FileUtils
}  // namespace BriselUtils
