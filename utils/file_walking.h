// The one walk over a folder tree that the file toolkit makes: iterative, so
// that no tree is deep enough to exhaust the stack, and never through a
// symbolic link, so that no link makes it endless. The walk holds each
// folder on the way down open and hands its visitor entries relative to
// those descriptors, so that what the visitor acts on is what the walk
// looked at, whatever is renamed or replaced by path meanwhile.
#ifndef TESSALY_UTILS_FILE_WALKING_H_
#define TESSALY_UTILS_FILE_WALKING_H_

#include <functional>
#include <string>

namespace BriselUtils {
namespace FileUtils {

// An entry's path below the walked folder holds at most this many bytes, as
// many as a path the system takes. Each entry's path grows with the depth,
// so without a bound a tree would take memory that grows with the square
// of its depth. A chain of one-byte names reaches kMaxWalkDepth folders
// below the walked one.
// The walk holds a descriptor of every folder on the way down, and a copy
// one more for each folder it makes: a tree deeper than the process's
// descriptor limit (RLIMIT_NOFILE) leaves room for fails a copy or a
// deletion, with about half as many levels for a copy, however few bytes
// its paths take; a listing stops there and keeps what it listed, as at
// any other failure of its walk, since its result is always true.
constexpr size_t kMaxWalkPathBytes = 4096;
constexpr size_t kMaxWalkDepth = kMaxWalkPathBytes / 2;

struct WalkEntry {
  // The entry's path below the walked folder, without a leading "/".
  std::string relative;
  // It is a folder, or a symbolic link to one.
  bool isFolder = false;
  // It is a symbolic link (never descended).
  bool isLink = false;
  // It is a regular file, or a symbolic link to one.
  bool isFile = false;
  // The folder that holds the entry, open while the entry is visited, and
  // the entry's name in it: what the walk looked at, whatever has since
  // been renamed or replaced on the way to it by path.
  int folder = -1;
  const char* name = nullptr;
};

// What the walk does after the visitor has seen an entry.
enum class WalkStep {
  kContinue,      // go on; below a folder (not a link to one), go below it
  kSkipContents,  // go on, but not below this folder
  kStop,          // end the walk: walkFolder returns false
};

struct WalkVisitor {
  // Called for every entry, depth first, in directory order.
  std::function<WalkStep(const WalkEntry&)> visit;
  // When set, called once every entry below a folder the walk went below
  // has been visited: with that folder's entry again (as `visit` had it)
  // and a descriptor of the folder as it was walked. False ends the walk
  // (walkFolder returns false). Every folder that `visit` let the walk go
  // below is either left this way or the walk fails.
  std::function<bool(const WalkEntry&, int walked)> leave;
  // A folder below that the process may not read fails the walk: what it
  // holds would be left out. With this set it is visited but not gone
  // below, for a caller whose result cannot tell.
  bool skipUnreadable = false;
};

// Walks every entry below `folder`. False when the folder cannot be walked,
// the walk breaks off on an error or by the visitor, or meets an entry whose
// path below `folder` is longer than kMaxWalkPathBytes; errno then tells why
// (as the visitor left it when it ended the walk).
bool walkFolder(const std::string& folder, const WalkVisitor& visitor);

// As walkFolder, below the folder open as `folder` (the caller keeps and
// closes that descriptor).
bool walkFolderAt(int folder, const WalkVisitor& visitor);

// Removes the entry `name` of the folder open as `folder` (AT_FDCWD: `name`
// is a path) with everything below it, through the walk: a symbolic link is
// removed itself, never followed. With `makeWritable` each folder is made
// writable for its owner before its entries are removed (for a tree the
// caller made, whose folders may have been given read-only modes). False,
// errno set, when something could not be removed (also a folder that
// cannot be read); what could be removed is gone.
bool removeTreeAt(int folder, const char* name, bool makeWritable);

// Removes everything below the folder open as `folder` (the folder itself
// stays), through the walk, as removeTreeAt removes what is below the
// folder it names: for a folder known by its descriptor, whatever has since
// been put in its place by path. With `makeWritable` the folder and each
// folder below are made writable for their owner first. False, errno set,
// when something could not be removed.
bool emptyFolderAt(int folder, bool makeWritable);

// Removes the entry `name` of the folder open as `folder` (AT_FDCWD: `name`
// is a path) itself, in one step: anything but a folder by its name, a
// folder only when it is empty. False, errno set, otherwise: ENOTEMPTY for
// a folder that holds entries, whatever it held when it was looked at.
bool removeEntryAt(int folder, const char* name);

}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_FILE_WALKING_H_
