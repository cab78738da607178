// Path texts, files and folders. Paths are UTF-8 byte strings with "/" as the
// separator; every function returns true on success, throws nothing and keeps
// no state between calls. A trailing `void* logger` is the per-call logger of
// the logging hook (component "FileUtils"); functions not said to log never do.
// The functions live in a source per concern; each section names its own.
#ifndef TESSALY_UTILS_FILE_UTILS_H_
#define TESSALY_UTILS_FILE_UTILS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace BriselUtils {
namespace FileUtils {

// Path texts (no file-system access unless said), in file_utils.cpp.

// Appends `component` to `path` with exactly one "/" between, after dropping
// the component's leading "/" characters. False, path unchanged, when either
// is empty.
bool AppendPath(std::string& path, const std::string& component, void* logger);

// out = the text after the last "/" (empty when path ends with "/"). When path
// holds no "/", out is left unchanged. Always true.
bool GetFileNameFromPath(const std::string& path, std::string& out, void* logger);

// path = its parent by the POSIX dirname rule ("/a/b" -> "/a", "a" -> ".",
// "/" -> "/"). False for an empty path.
bool GetParentDirectory(std::string& path);

// Removes every trailing "/" (a path of only "/" becomes empty). False for an
// empty path.
bool RemoveSeparatorAtEnd(std::string& path);

// The standardised form of `path`: a leading "~" or "~user" becomes that home
// folder ($HOME, else the password database), empty and "." components go,
// ".." is resolved in absolute paths only, a trailing "/" is dropped. An empty
// path stays empty; a relative path with nothing left becomes ".". Empty
// when memory runs out.
std::string StandardizePath(const std::string& path);

// Replaces every "\" by "/", then standardises the path as StandardizePath
// does. Always true.
bool ConvertPathToOSPath(std::string& path);

// out = the canonical absolute path (realpath; the path must exist). On
// failure out = path and false.
bool getAbsoluteFilePath(const std::string& path, std::string& out);

// Queries, in file_utils.cpp.

// True when a file or folder exists at path; an empty path does not exist.
bool PathExists(const std::string& path, void* logger);

// True when something exists at path; isDirectory = it exists and is a folder.
bool PathExists(const std::string& path, bool& isDirectory, void* logger);

// True for a folder with no entries, or with ".DS_Store" as its only entry.
// False for anything else, an empty path, or a listing that fails.
bool isDirectoryEmpty(const std::string& path);

// size = the item's size in bytes (0 first; a symbolic link's own size, as
// lstat reports it); false when its attributes cannot be read.
bool GetFileSize(const std::string& path, uint64_t& size);

// Volumes, in file_volumes.cpp.

// out = the display name of the volume that holds `path` (an absolute path;
// missing tail components are walked up to an existing ancestor). On Linux the
// name is the file-system label (/dev/disk/by-label link to the mount's
// device) when there is one, else the mount point's last component, else, for
// the root mount, the last component of the mounted-from source. False, out
// unchanged, when no mount is found.
bool GetVolumeNameOfPath(const std::string& path, std::string& out, void* logger);

// True when path lies on a network file system: statfs reports an NFS, SMB,
// CIFS, AFS, Coda, 9p or Ceph magic, or the mount table types the mount as one
// of nfs, nfs4, cifs, smb3, smbfs, afs, afpfs, 9p, ceph, coda, lustre,
// glusterfs, davfs, fuse.sshfs, fuse.glusterfs, fuse.rclone, fuse.s3fs or
// fuse.gcsfuse. False for an empty path or when statfs fails.
bool isPathANetworkDrive(const std::string& path);

// Changes to the file system, in file_utils.cpp.

// Creates the folder and any missing parents (mode 0775, subject to the
// umask). True when a folder already exists; false when a non-folder does or a
// step fails. With setPermissions every created folder is chmod'ed to 0775 and
// given its parent's owner and group (the first one only when its parent is
// not named through a symbolic link). Each folder is made in the one made
// before it and changed through its own descriptor: a link put in place of
// a new folder fails the call, and nothing it leads to is changed.
bool CreateDirectoryAtPath(const std::string& path, bool setPermissions, void* logger);

// Removes the item at path with everything under it; without `recursive` a
// folder that has entries is left alone and false is returned (no log), as
// is one that gets them, or takes the place of what was looked at, before
// it is removed: without `recursive` nothing is removed below the path.
// Every step acts on the entry in the folder that holds it, opened once, so
// true means that the entry named is gone, whatever is put in place of a
// folder on the way meanwhile. Symbolic links are removed, never followed. Anything that cannot be
// removed, a folder that cannot be read included, fails the call, and so
// does an entry whose path below `path` is longer than kMaxWalkPathBytes or
// a tree deeper than the descriptor limit leaves room for (file_walking.h).
// Failure logs at 40 with the system's text of the error; success logs at
// 30 when logSuccess.
bool DeleteDirectoryAtPath(const std::string& path, bool recursive, void* logger, bool logSuccess);

// True when nothing exists at path or remove() succeeds. The look and the
// removal act in the folder that holds the entry, opened once.
bool DeleteFileAtPath(const std::string& path);

// rename(from, to); on failure logs at 50 with errno and its text, false.
bool RenamePathToPath(const std::string& from, const std::string& to, void* logger);

// chmod(path, mode); true on success.
bool SetMode(const std::string& path, int mode);

// Marks a folder hidden in desktop file browsers without renaming it: its name
// is added to the parent folder's ".hidden" list (the GNOME/KDE convention).
// The list is that folder's own entry: a symbolic link in its place is left
// as it is, never followed. It is changed only in a parent, opened once, that
// holds the folder. False (log at 40) when path is not an existing
// folder; true otherwise, even when the list cannot be read or written.
bool HideDirectoryAtPath(const std::string& path, void* logger);

// Removes the folder's name from the parent folder's ".hidden" list (the file
// is deleted when it becomes empty). Results and log as HideDirectoryAtPath.
bool UnHideDirectoryAtPath(const std::string& path, void* logger);

// Asks the desktop to show the folder: starts the opener program (xdg-open,
// or the program named by $BRISEL_FILEUTILS_OPENER) with the folder's file URL,
// detached (it is not the caller's child and leaves no zombie), without
// waiting. False (log at 40) when path is not an existing folder; true
// otherwise, whatever the opener does.
bool OpenDirectoryAtPath(const std::string& path, void* logger);

// Does nothing; always true.
bool FlushFileBuffers(const std::string& path);

// Copying, in file_copying.cpp.

// Copies a file, or a folder with its contents (links copied as links, holes
// of sparse files kept as holes), creating the destination's parent. Fails
// (log at 50) when the destination exists, unless `overwrite` and the source
// is a file, in which case the old destination is deleted first. A copy onto
// the source's own directory entry (its name in its folder, however the
// folder is reached), onto the entry a link given as source leads to, and a
// folder copy into the folder or below it fail (log at 50) before anything
// is deleted or made; another name of the same file (a hard link, a link to
// it) is replaced like any destination.
// Modes are kept (a folder's as the umask leaves it), but a set-user-ID
// (set-group-ID) bit only where the copy's owner (group) is the source's.
// The folder that holds the source and an existing destination folder are
// each opened once, and the checks above, the deletion of the old
// destination and the copy all act in them, whatever is put in their place
// by path meanwhile. Every item is made relative to the
// destination folder the copy made and opened itself (the destination's
// parent folders too, where it made them), never through a link put in its
// place. Each folder is filled before it
// gets its mode, so read-only folders are copied. Anything that cannot be
// copied fails the copy (log at 50), a folder the process may not read
// included, and so does an entry whose path below the source is longer than
// kMaxWalkPathBytes or a tree deeper than the descriptor limit leaves room
// for (file_walking.h); a folder copy that fails removes what it made.
bool CopyFileFromSourceToDestination(const std::string& source, const std::string& destination,
                                     bool overwrite, void* logger);

// Listings, in file_walking.cpp.

// Appends the full paths of the folder's entries (files only, top level only,
// without `recursive`; every entry at every depth with it) to `paths`, which
// is not cleared. Symlinked folders are not descended; a folder below that
// cannot be read is listed without its contents; the listing stops at an
// entry whose path below `path` is longer than kMaxWalkPathBytes, or deeper
// than the descriptor limit leaves room for (file_walking.h), keeping what
// it listed. Always true.
bool GetFilePathsAtPath(const std::string& path, std::vector<std::string>& paths, bool recursive,
                        void* logger);

// As GetFilePathsAtPath, keeping entries whose relative name is longer than
// and ends with "." + extension (the dot is not doubled), case-sensitively.
// Always true.
bool GetFilePathsWithExtensionAtPath(const std::string& path, const std::string& extension,
                                     std::vector<std::string>& paths, bool recursive, void* logger);

// Writing a file, in file_writing.cpp.

// Replaces the file at path by exactly `content`'s bytes, atomically: the
// bytes go to a temporary file in the same folder that is renamed over the
// path, all through one descriptor of that folder. The new file keeps the old
// one's mode (and owner and group where the process may give them), its
// set-user-ID (set-group-ID) bit only where it kept the owner (group); a file
// that did not exist, or a symbolic link at the path, gives way to a file of
// the usual mode. On failure (or an empty path, or one ending in "/") false
// and the old file is untouched.
bool CreateFileWithContentAtPath(const std::string& path, const std::string& content, void* logger);

// Reading a file, in file_reading.cpp.

// out = the file's text in UTF-8; a file that is not valid UTF-8 but starts
// with a UTF-16 byte-order mark is converted. False, out unchanged, when the
// file is missing, unreadable or neither, not a regular file (a FIFO or a
// device is refused without blocking) or larger than kMaxFileReadBytes.
bool LoadContentOfFileAtPath(const std::string& path, std::string& out, void* logger);

// out = the first min(size, maxBytes) bytes of the file (emptied first).
// False when the file cannot be opened, is not a regular file, or when that
// many bytes are more than kMaxFileReadBytes.
bool LoadContentOfFileAtPath(const std::string& path, unsigned long maxBytes,
                             std::vector<unsigned char>& out, void* logger);

}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_FILE_UTILS_H_
