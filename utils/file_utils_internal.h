// Helpers that the parts of the file toolkit share (file_utils, file_reading,
// file_writing, file_copying, file_walking, file_volumes, and the well-known
// folders and system tools built on them); not for other callers.
#ifndef TESSALY_UTILS_FILE_UTILS_INTERNAL_H_
#define TESSALY_UTILS_FILE_UTILS_INTERNAL_H_

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

namespace BriselUtils {
namespace FileUtils {

// The POSIX dirname rule on a text; an empty text gives ".".
std::string dirName(const std::string& path);

// Replaces `path` by dirName(path) in place, by cutting the text where it can
// ("." and "/" otherwise), so that walking up a path of many components reads
// it once instead of copying it at every level. False, path unchanged, when
// the path is its own dirName ("/" or ".").
bool toParentFolder(std::string& path);

// The last component, ignoring trailing separators ("/" for a path of only
// separators, empty for an empty text).
std::string baseName(const std::string& path);

// True when a folder exists at path (a symbolic link to one counts).
bool isFolder(const std::string& path);

// Appends the entry names of the folder other than "." and "..", in
// directory order; false when it cannot be listed whole (a read of it that
// fails midway keeps the names read before).
bool listFolder(const std::string& path, std::vector<std::string>& names);

// As listFolder, for the entry `name` of the folder open as `folder` (a
// link at its end followed, as a path's is).
bool listFolderAt(int folder, const char* name, std::vector<std::string>& names);

// out = the canonical form of the existing `path` (realpath); false, out
// unchanged, when it cannot be resolved.
bool realPath(const std::string& path, std::string& out);

// The home folder of `user` (the process's own user when empty: $HOME when
// set, else the password database); empty when there is none.
std::string homeFolderOf(const std::string& user);

// StandardizePath for the toolkit's own use inside its no-throw functions:
// a failure to allocate propagates to that function's failure result instead
// of standing for a path as an empty text.
std::string standardizedPath(const std::string& path);

// A descriptor of the folder at `path` (links on the way followed) to
// make, open, rename and remove entries in through the *at calls: open
// for reading where the process may read it, else for its path alone
// (O_PATH), which a folder that it may search and write but not read still
// gives, as a call by path would take it. -1, errno set, when the path
// names no folder that the process may search.
int openFolderToActIn(const std::string& path);

// As openFolderToActIn, for the entry `name` of the folder open as `folder`
// (AT_FDCWD: `name` is a path); with `noFollow`, never through a link at
// its end.
int openFolderToActInAt(int folder, const char* name, bool noFollow);

// fchmod of the folder open as `folder`, also where the descriptor holds it
// for its path alone (O_PATH, which fchmod refuses): then through the
// process's own link to what the descriptor holds (/proc/self/fd), which
// leads to exactly that folder. False, errno set, on failure.
bool setFolderMode(int folder, mode_t mode);

// Writes all `count` bytes to `fd`, going on after short writes and
// interruptions; false when a write fails.
bool writeAll(int fd, const char* bytes, size_t count);

// The set-user-ID and set-group-ID bits of `original`'s mode that an item
// made from it, owned as `made` is, may carry: set-user-ID only where the
// owner is the same, set-group-ID only where the group is. Another user's
// set-id bits never reach an item the caller owns.
mode_t keptSetIdBits(const struct stat& original, const struct stat& made);

// A descriptor closed when the object goes (errno kept as it was).
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : mFd(fd) {}
  ~OwnedFd() { reset(); }
  OwnedFd(OwnedFd&& other) noexcept : mFd(other.release()) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  OwnedFd& operator=(OwnedFd&&) = delete;

  int get() const { return mFd; }
  bool valid() const { return mFd >= 0; }
  // Closes the descriptor held so far and holds `fd`.
  void reset(int fd = -1);
  // Hands the descriptor over; the object then holds none.
  int release() {
    const int fd = mFd;
    mFd = -1;
    return fd;
  }

 private:
  int mFd;
};

// The folder that holds the entry `path` names, opened once
// (openFolderToActIn of its dirName: the path followed as the caller gave
// it) to act on that entry through, and the entry's name in it: the last
// component as the path ends, trailing separators kept, so that a call on
// the name resolves what one on the whole path would (a link at its end
// followed only before a separator, a file refused there); `name` points
// into `path`. Allocates nothing. False, errno set, when the folder cannot
// be opened.
bool openEntryFolder(const std::string& path, OwnedFd& folder, const char*& name);

// DeleteFileAtPath of the entry `name` of the folder open as `folder`: true
// when nothing is there, else when it is removed (a folder only when empty).
bool deleteEntryAt(int folder, const char* name);

// CreateFileWithContentAtPath of the entry `name` (a name, no path) of the
// folder open as `folder`: the same atomic replacement, all through that
// descriptor.
bool writeFileAt(int folder, const std::string& name, const std::string& content);

// CreateDirectoryAtPath (same result), for a caller that goes on to act in
// the folder. With `innermost`, that holds the folder at `path` on success:
// the last folder made, through the descriptor in which the making went on
// (so a link put in place of a folder made on the way leads nothing the
// caller makes there elsewhere), or the existing folder, opened by
// openFolderToActIn (not valid when it cannot be opened). `madeAny` tells
// whether a folder was made, also when a later step failed. May throw when
// memory runs out.
bool makeFolderPath(const std::string& path, bool setPermissions, OwnedFd* innermost,
                    bool& madeAny);

}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_FILE_UTILS_INTERNAL_H_
