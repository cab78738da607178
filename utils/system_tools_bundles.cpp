// Bundle lookup of system_tools.h: a bundle's executable path, read from the
// "CFBundleExecutable" of its Contents/Info.plist.
#include <string>

#include "utils/file_reading.h"
#include "utils/file_utils.h"
#include "utils/file_utils_internal.h"
#include "utils/no_throw.h"
#include "utils/property_list.h"
#include "utils/system_tools.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

using PropertyList::dictString;
using PropertyList::PlistHolder;
using PropertyList::readPropertyList;

}  // namespace

bool GetBundleExecutablePath(const std::string& bundlePath, std::string& out) {
  return noThrow(false, [&]() -> bool {
    bool isFolder = false;
    if (!PathExists(bundlePath, isFolder, nullptr) || !isFolder) return false;
    const std::string bundle = standardizedPath(bundlePath);
    std::string infoPath = bundle;
    AppendPath(infoPath, "Contents/Info.plist", nullptr);
    bool infoIsFolder = true;
    if (!PathExists(infoPath, infoIsFolder, nullptr) || infoIsFolder) return false;

    // An Info.plist that cannot be read says nothing of the executable: the
    // call fails rather than answer that the bundle names none.
    std::string bytes;
    if (!readWholeFile(infoPath, kMaxFileReadBytes, bytes)) return false;
    PlistHolder root = readPropertyList(bytes.data(), bytes.size());
    if (!root) return false;
    std::string executable;
    dictString(root.get(), "CFBundleExecutable", executable);
    if (executable.empty()) {
      out.clear();
      return true;
    }
    std::string path = bundle;
    if (!AppendPath(path, "Contents/MacOS", nullptr) || !AppendPath(path, executable, nullptr)) {
      return false;
    }
    out.swap(path);
    return true;
  });
}

}  // namespace FileUtils
}  // namespace BriselUtils
