// Disk images and folder copies of system_tools.h: the work done by running a
// configured tool, hdiutil to attach and detach images (and to find where an
// image is already attached), ditto to copy a folder's contents.
#include <plist/plist.h>

#include <string>
#include <vector>

#include "utils/child_process.h"
#include "utils/file_utils.h"
#include "utils/file_utils_internal.h"
#include "utils/logging.h"
#include "utils/no_throw.h"
#include "utils/property_list.h"
#include "utils/system_tools.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

constexpr const char* kComponent = "FileUtils";

using ChildProcess::runProgram;
using ChildProcess::safeOperand;
using PropertyList::dictString;
using PropertyList::findChild;
using PropertyList::isOfType;
using PropertyList::PlistHolder;
using PropertyList::readPropertyList;

std::string& hdiutilPath() {
  static std::string mHdiutilPath = "/usr/bin/hdiutil";
  return mHdiutilPath;
}

std::string& dittoPath() {
  static std::string mDittoPath = "/usr/bin/ditto";
  return mDittoPath;
}

// The first mount point of the attached image whose path standardises to
// `imagePath`'s standardised form; empty when there is none.
std::string mountPointOfImage(plist_t images, const std::string& imagePath) {
  const std::string wanted = standardizedPath(imagePath);
  std::string mountPoint;
  findChild(images, [&](plist_t image) {
    std::string path;
    if (!dictString(image, "image-path", path) || standardizedPath(path) != wanted) return false;
    plist_t entities = plist_dict_get_item(image, "system-entities");
    if (isOfType(entities, PLIST_ARRAY)) {
      findChild(entities,
                [&](plist_t entity) { return dictString(entity, "mount-point", mountPoint); });
    }
    return true;
  });
  return mountPoint;
}

}  // namespace

void SetHdiutilPath(const std::string& path) { hdiutilPath() = path; }
std::string GetHdiutilPath() { return hdiutilPath(); }
void SetDittoPath(const std::string& path) { dittoPath() = path; }
std::string GetDittoPath() { return dittoPath(); }

bool MountDmgAtPath(const std::string& imagePath, const std::string& wantedMountPoint,
                    std::string& actualMountPoint, bool& mountedHere, void* logger) {
  return noThrow(false, [&]() -> bool {
    const std::vector<std::string> attach = {
        "attach",      safeOperand(imagePath), "-noverify", "-noautoopen",
        "-nobrowse",   "-noautofsck",          "-readonly", "-quiet",
        "-mountpoint", wantedMountPoint};
    if (runProgram(hdiutilPath(), attach, nullptr)) {
      actualMountPoint = wantedMountPoint;
      mountedHere = true;
      return !actualMountPoint.empty();
    }

    LogLine(logger, 50, kComponent,
            "NOTE Failed to mount the package dmg. checking if already mounted...");
    actualMountPoint.clear();
    std::string info;
    if (!runProgram(hdiutilPath(), {"info", "-plist"}, &info)) {
      LogLine(logger, 50, kComponent, "Error Failed to find the already mounted location ....");
      return false;
    }
    PlistHolder root = readPropertyList(info.data(), info.size());
    if (!isOfType(root.get(), PLIST_DICT)) return false;
    plist_t images = plist_dict_get_item(root.get(), "images");
    if (!isOfType(images, PLIST_ARRAY)) return false;

    actualMountPoint = mountPointOfImage(images, imagePath);
    if (actualMountPoint.empty()) return false;
    mountedHere = false;
    return true;
  });
}

bool UnmountDmgAtPath(const std::string& path, void* logger) {
  return noThrow(false, [&]() -> bool {
    if (runProgram(hdiutilPath(), {"detach", safeOperand(path), "-quiet"}, nullptr)) return true;
    LogLine(logger, 50, kComponent, "Error Failed to unmount");
    return false;
  });
}

bool utilCopySrcFolderToDstFolder(const std::string& source, const std::string& destination) {
  return noThrow(false, [&]() -> bool {
    const std::string tool = dittoPath();
    bool isFolder = false;
    if (!PathExists(tool, nullptr)) return false;
    if (!PathExists(source, isFolder, nullptr) || !isFolder) return false;
    return runProgram(tool, {"--noqtn", safeOperand(source), safeOperand(destination)}, nullptr);
  });
}

}  // namespace FileUtils
}  // namespace BriselUtils
