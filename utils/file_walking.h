// The one walk over a folder tree that the file toolkit makes: iterative, so
// that no tree is deep enough to exhaust the stack, and never through a
// symbolic link, so that no link makes it endless.
#ifndef TESSALY_UTILS_FILE_WALKING_H_
#define TESSALY_UTILS_FILE_WALKING_H_

#include <functional>
#include <string>

namespace BriselUtils {
namespace FileUtils {

// The walk goes at most this many folders below the walked one. It holds a
// descriptor of every folder on the way down and each entry's path grows with
// the depth, so a tree without a bound on its depth would take the host's
// descriptors, and memory that grows with the square of the depth. No
// tree that a path can name comes near (a path has at most 4096 bytes).
constexpr size_t kMaxWalkDepth = 256;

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

// Visits every entry below `folder` depth first, in directory order; `visit`
// returns whether to go on below a folder it is given (true also for other
// entries). Entries the process may not read are left out. False when the
// folder cannot be walked or the walk breaks off on an error, or would go
// deeper than kMaxWalkDepth folders.
bool walkFolder(const std::string& folder, const std::function<bool(const WalkEntry&)>& visit);

}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_FILE_WALKING_H_
