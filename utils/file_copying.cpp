// Copying files and folders, CopyFileFromSourceToDestination (declared in
// file_utils.h): every item is read and made through descriptors, on the
// source side of the copy as on its destination side.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "utils/file_utils.h"
#include "utils/file_utils_internal.h"
#include "utils/file_walking.h"
#include "utils/logging.h"
#include "utils/no_throw.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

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

// The entry `name` of the folder whose status is `folder` is the entry
// that `path` names: the same name in the same folder, however that folder
// is reached.
bool isEntry(const std::string& path, const struct stat& folder, const std::string& name) {
  struct stat status;
  return baseName(path) == name && stat(dirName(path).c_str(), &status) == 0 &&
         sameItem(status, folder);
}

// The folder open as `folder` is the folder `source` (its status) or lies
// below it, as its folders up to the top tell, each by what it is rather
// than by a path.
bool liesIn(int folder, const struct stat& source) {
  OwnedFd current(fcntl(folder, F_DUPFD_CLOEXEC, 0));
  struct stat status;
  while (current.valid() && fstat(current.get(), &status) == 0) {
    if (sameItem(status, source)) return true;
    OwnedFd up(openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat upStatus;
    // The top is its own parent.
    if (!up.valid() || fstat(up.get(), &upStatus) != 0 || sameItem(upStatus, status)) return false;
    current.reset(up.release());
  }
  return false;
}

// A copy of `source`, the entry `entry` of the folder open as `folder`, to
// the entry `name` of the destination folder open as `to` (-1: that folder
// is missing, and `destination` tells where it would be) that would change
// nothing or never end: onto the source's own entry, onto the entry that a
// link given as source leads to (deleting it first would leave the copy a
// link to nothing), or a folder into itself. Another name of the same file
// (a hard link, a link to it) is not the source: replacing that name leaves
// the source as it is.
bool copiesOntoItself(const std::string& source, int folder, const char* entry, int to,
                      const std::string& name, const std::string& destination) {
  struct stat from;
  if (fstatat(folder, entry, &from, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link is copied as a link, also one to a folder: a copy of it inside
  // that folder copies nothing into itself.
  const bool isFolder = S_ISDIR(from.st_mode);
  if (to < 0) {
    // Nothing can be the source's entry; a folder copy can still go below
    // the source, into folders yet to be made.
    if (!isFolder) return false;
    const std::string top = resolvedPath(source);
    const std::string target = resolvedPath(destination);
    return target == top ||
           (target.size() > top.size() && target.compare(0, top.size(), top) == 0 &&
            (top == "/" || target[top.size()] == '/'));
  }
  struct stat into;
  struct stat sourceFolder;
  if (fstat(to, &into) != 0) return false;
  if (baseName(source) == name && fstat(folder, &sourceFolder) == 0 &&
      sameItem(sourceFolder, into)) {
    return true;
  }
  std::string linked;
  if (S_ISLNK(from.st_mode) && realPath(source, linked) && isEntry(linked, into, name)) {
    return true;
  }
  return isFolder && liesIn(to, from);
}

// A source item opened to be read: never through a link, never waiting for
// a FIFO's writer, never taking a terminal.
constexpr int kSourceFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The bytes of `in` from its start to `out`, the holes of a sparse file
// left as holes: the copy takes no more disk than its source.
bool copyData(int in, int out, std::vector<char>& buffer) {
  off_t offset = 0;
  bool atEnd = false;
  while (!atEnd) {
    off_t data = lseek(in, offset, SEEK_DATA);
    off_t end = -1;  // the end of the data from `data` on; -1: the file's end
    if (data < 0) {
      // Only a hole is left, or nothing.
      if (errno == ENXIO) break;
      // A file system that cannot tell its holes: the rest is data.
      if (errno != EINVAL) return false;
      data = offset;
    } else {
      end = lseek(in, data, SEEK_HOLE);
      if (end < 0) return false;
    }
    if (lseek(in, data, SEEK_SET) < 0 || lseek(out, data, SEEK_SET) < 0) return false;
    offset = data;
    while (end < 0 || offset < end) {
      size_t wanted = buffer.size();
      if (end >= 0 && static_cast<uint64_t>(end - offset) < wanted) {
        wanted = static_cast<size_t>(end - offset);
      }
      const ssize_t n = read(in, buffer.data(), wanted);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) {
        atEnd = true;
        break;
      }
      if (!writeAll(out, buffer.data(), static_cast<size_t>(n))) return false;
      offset += n;
    }
    atEnd = atEnd || end < 0;
  }
  // A hole at the end is made by the length alone.
  const off_t size = lseek(in, 0, SEEK_END);
  return size >= 0 && (size <= offset || ftruncate(out, size) == 0);
}

// Copies the regular file open as `in` to a new file `name` of the folder
// open as `to`, with the source's mode once every byte is there (set-id bits
// only as keptSetIdBits allows). The source is checked by its descriptor: a
// name checked and then opened again could by then be a link to another
// file, or a FIFO that never answers the open. A copy that fails leaves no
// file behind.
bool copyRegularFile(int in, int to, const char* name) {
  // Taken before anything is made: an allocation that fails throws.
  std::vector<char> buffer(65536);
  struct stat status;
  if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  OwnedFd out(openat(to, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.valid()) return false;
  struct stat made;
  bool ok = copyData(in, out.get(), buffer) && fstat(out.get(), &made) == 0 &&
            fchmod(out.get(), (status.st_mode & 01777) | keptSetIdBits(status, made)) == 0;
  ok = close(out.release()) == 0 && ok;
  if (!ok) unlinkat(to, name, 0);
  return ok;
}

bool copyFileAt(int folder, const char* from, int to, const char* name) {
  const OwnedFd in(openat(folder, from, kSourceFlags));
  return in.valid() && copyRegularFile(in.get(), to, name);
}

// Makes `name` of the folder open as `to` a symbolic link with the text of
// the link `from` of `folder`.
bool copyLink(int folder, const char* from, int to, const char* name) {
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t n = readlinkat(folder, from, text.data(), text.size());
  if (n < 0 || static_cast<size_t>(n) >= text.size()) return false;
  text[static_cast<size_t>(n)] = '\0';
  return symlinkat(text.data(), to, name) == 0;
}

// A folder the copy made and is filling, open, with its status as made.
struct MadeFolder {
  OwnedFd fd;
  struct stat status;
};

// Makes the folder `name` of `to` for a copy of the folder `source`, with
// its mode as the umask leaves it but writable for the copier while it is
// filled (a read-only source folder still takes its entries), and opens it
// without following a link: every item below is made relative to what was
// made here. `made` tells whether the folder was made.
bool makeFolder(int to, const char* name, const struct stat& source,
                std::vector<MadeFolder>& folders, bool& made) {
  made = mkdirat(to, name, (source.st_mode & 01777) | S_IRWXU) == 0;
  if (!made) return false;
  // The umask may have left the owner leave to write and search the
  // folder, not to read it: then it is held for its path alone until it
  // is made readable, and opened for reading through that descriptor.
  OwnedFd fd(openFolderToActInAt(to, name, true));
  struct stat status;
  if (!fd.valid() || fstat(fd.get(), &status) != 0) return false;
  if ((status.st_mode & S_IRWXU) != S_IRWXU) {
    if (!setFolderMode(fd.get(), (status.st_mode & 07777) | S_IRWXU)) return false;
    fd.reset(openat(fd.get(), ".", kFolderFlags));
    if (!fd.valid()) return false;
  }
  folders.push_back({std::move(fd), status});
  return true;
}

// Gives the innermost made folder, now filled, the mode of the source
// folder open as `walked` (as the umask left it when it was made; a
// set-group-ID bit it took from its parent stays) and closes it.
bool finishFolder(std::vector<MadeFolder>& folders, int walked) {
  const MadeFolder& folder = folders.back();
  struct stat source;
  bool ok = fstat(walked, &source) == 0;
  if (ok) {
    const mode_t mode = (folder.status.st_mode & source.st_mode & 01777) |
                        (folder.status.st_mode & S_ISGID) | keptSetIdBits(source, folder.status);
    ok = fchmod(folder.fd.get(), mode) == 0;
  }
  folders.pop_back();
  return ok;
}

// Copies the folder `from` of the folder open as `folder` with everything
// below it to the new folder `name` of `to`. Each destination folder is
// made and opened by the copy itself, so an item below lands in it even
// when a link has since been put in its place by path. A copy that fails
// removes the folder it made.
bool copyFolder(int folder, const char* from, int to, const char* name) {
  const OwnedFd source(openat(folder, from, kFolderFlags));
  struct stat status;
  if (!source.valid() || fstat(source.get(), &status) != 0) return false;
  std::vector<MadeFolder> folders;
  folders.reserve(16);
  bool made = false;
  bool ok = makeFolder(to, name, status, folders, made);
  struct stat top = {};
  // The made folder, held for its removal should the copy fail.
  OwnedFd topFolder;
  if (ok) {
    top = folders.front().status;
    topFolder.reset(fcntl(folders.front().fd.get(), F_DUPFD_CLOEXEC, 0));
    ok = topFolder.valid();
  }
  if (ok) {
    WalkVisitor visitor;
    visitor.visit = [&](const WalkEntry& entry) {
      const int into = folders.back().fd.get();
      bool copied = false;
      if (entry.isLink) {
        copied = copyLink(entry.folder, entry.name, into, entry.name);
      } else if (entry.isFolder) {
        struct stat from;
        bool madeHere = false;
        copied = fstatat(entry.folder, entry.name, &from, AT_SYMLINK_NOFOLLOW) == 0 &&
                 makeFolder(into, entry.name, from, folders, madeHere);
      } else if (entry.isFile) {
        copied = copyFileAt(entry.folder, entry.name, into, entry.name);
      }
      return copied ? WalkStep::kContinue : WalkStep::kStop;
    };
    visitor.leave = [&](const WalkEntry&, int walked) { return finishFolder(folders, walked); };
    ok = walkFolderAt(source.get(), visitor) && finishFolder(folders, source.get());
  }
  if (!ok && made) {
    folders.clear();
    // Only what this copy made, not what was put in its place since: the
    // folder is emptied through its own descriptor, and its name removed
    // only while it still names that folder, which then holds nothing (by
    // name, a full folder put there just after the look would go).
    struct stat now;
    if (!topFolder.valid()) {
      // Never opened by the copy, so still empty if it is there at all.
      unlinkat(to, name, AT_REMOVEDIR);
    } else if (emptyFolderAt(topFolder.get(), true) &&
               fstatat(to, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameItem(now, top)) {
      unlinkat(to, name, AT_REMOVEDIR);
    }
  }
  return ok;
}

// Copies the item `from` of the source folder open as `folder` (a folder
// with everything below it) to the entry `name`, which does not exist, of
// the destination folder open as `to`; links are copied as links, never
// followed. Everything is read relative to `folder` and made relative to
// `to`.
bool copyItem(int folder, const char* from, int to, const std::string& name) {
  struct stat status;
  if (fstatat(folder, from, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(status.st_mode)) return copyLink(folder, from, to, name.c_str());
  if (S_ISREG(status.st_mode)) return copyFileAt(folder, from, to, name.c_str());
  return S_ISDIR(status.st_mode) && copyFolder(folder, from, to, name.c_str());
}

// The destination's folder, which could not be opened, made and open: the
// one the making left open, so that a link put in place of a folder just
// made cannot lead the copy elsewhere. Only where nothing was made is it
// opened by path (a folder another made meanwhile is taken as it would be).
OwnedFd destinationFolder(const std::string& destination) {
  OwnedFd folder;
  bool madeAny = false;
  const std::string path = dirName(destination);
  // Its result is not used: the copy fails where there is no folder.
  makeFolderPath(path, false, &folder, madeAny);
  if (!folder.valid() && !madeAny) folder.reset(openFolderToActIn(path));
  return folder;
}

bool copy(const std::string& source, const std::string& destination, bool overwrite, void* logger) {
  auto failed = [&] {
    LogLine(logger, 50, kComponent, "Error Failed to copy src file '%s' to dst file '%s'.",
            source.c_str(), destination.c_str());
    return false;
  };
  if (destination.empty()) return failed();
  const std::string name = baseName(destination);
  // The folder of each side is opened once, where it exists, and the
  // checks, the deletion of the old destination and the copy all act in
  // it: by path, a link put in its place between two of them would have
  // them act in different folders, and the source's own folder could then
  // lose the source as the old destination, or another file be copied.
  OwnedFd from;
  const char* sourceEntry = nullptr;
  openEntryFolder(source, from, sourceEntry);
  OwnedFd to;
  const char* entry = nullptr;
  const bool folderOpen = openEntryFolder(destination, to, entry);
  // Checked before anything is deleted or made.
  if (copiesOntoItself(source, from.get(), sourceEntry, to.get(), name, destination)) {
    return failed();
  }
  struct stat sourceStatus;
  const bool sourceIsNoFolder =
      fstatat(from.get(), sourceEntry, &sourceStatus, 0) == 0 && !S_ISDIR(sourceStatus.st_mode);
  // A folder that cannot be opened is missing or closed to the process: no
  // old destination in it could be looked at, or deleted, by path either.
  if (folderOpen && overwrite && sourceIsNoFolder && !deleteEntryAt(to.get(), entry)) {
    LogLine(logger, 50, kComponent, "Unable to delete destination file '%s'.", destination.c_str());
    return false;
  }
  if (!folderOpen) to.reset(destinationFolder(destination).release());
  struct stat st;
  // A folder copy into an existing folder would merge silently; the copy must
  // fail instead, as it does for a file.
  if (!from.valid() || !to.valid() ||
      fstatat(to.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
      !copyItem(from.get(), sourceEntry, to.get(), name)) {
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
