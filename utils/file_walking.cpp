#include "utils/file_walking.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "utils/file_utils.h"
#include "utils/no_throw.h"

namespace BriselUtils {
namespace FileUtils {

namespace fs = std::filesystem;

bool walkFolder(const std::string& folder, const std::function<bool(const WalkEntry&)>& visit) {
  return noThrow(false, [&] {
    std::error_code error;
    // The iterator keeps its own stack of open folders and does not follow
    // links unless asked to.
    fs::recursive_directory_iterator it(fs::path(folder),
                                        fs::directory_options::skip_permission_denied, error);
    if (error) return false;
    WalkEntry entry;
    for (fs::recursive_directory_iterator end; it != end; it.increment(error)) {
      if (error) return false;
      const std::string& full = it->path().native();
      entry.relative = full.size() > folder.size() ? full.substr(folder.size()) : full;
      const size_t start = entry.relative.find_first_not_of('/');
      entry.relative.erase(0, start == std::string::npos ? entry.relative.size() : start);
      std::error_code typeError;
      entry.isLink = it->is_symlink(typeError);
      entry.isFolder = it->is_directory(typeError);
      entry.isFile = it->is_regular_file(typeError);
      if (!visit(entry) || entry.isLink) it.disable_recursion_pending();
    }
    return !error;
  });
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
