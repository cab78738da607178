// File work done through system tools and binary formats: attaching and
// detaching disk images (hdiutil), copying folders (ditto), reading a
// library's version from the property list embedded in its Mach-O file, and
// finding a bundle's executable. Paths are UTF-8; nothing throws; a trailing
// `void* logger` is the per-call logger of the logging hook (component
// "FileUtils").
//
// A tool is started at its configured path with an argument vector (no
// shell), stdin and stderr on /dev/null, stdout on /dev/null or, where its
// output is read, on a pipe; no other descriptor of the process reaches it.
// Exit status 0 is success.
//
// Each concern has its own source, named in the comment opening its section.
#ifndef TESSALY_UTILS_SYSTEM_TOOLS_H_
#define TESSALY_UTILS_SYSTEM_TOOLS_H_

#include <string>

#include "utils/string_encodings.h"

namespace BriselUtils {
namespace FileUtils {

// Disk images and folder copies, in system_tools_disk_images.cpp.

// The disk-image tool run by MountDmgAtPath and UnmountDmgAtPath;
// "/usr/bin/hdiutil" until set. Not synchronised: set it before use.
void SetHdiutilPath(const std::string& path);
std::string GetHdiutilPath();

// The copy tool run by utilCopySrcFolderToDstFolder; "/usr/bin/ditto" until
// set. Not synchronised: set it before use.
void SetDittoPath(const std::string& path);
std::string GetDittoPath();

// Attaches the image read-only at `wantedMountPoint`: on success actual =
// wanted and mountedHere = true. When the attach fails (logged at 50), looks
// the image up among the attached ones ("info -plist"): a match gives actual =
// its first mount point and mountedHere = false; none leaves actual empty and
// mountedHere untouched. True exactly when actual is not empty at the end.
bool MountDmgAtPath(const std::string& imagePath, const std::string& wantedMountPoint,
                    std::string& actualMountPoint, bool& mountedHere, void* logger);

// Detaches the image mounted at `path` (a mount point or device). True when
// the tool succeeds; otherwise logs at 50 and returns false.
bool UnmountDmgAtPath(const std::string& path, void* logger);

// Copies the contents of the folder `source` into `destination` (made when
// missing) without the quarantine attribute. False without running anything
// when the tool is missing or `source` is not a folder; else the tool's
// success. Logs nothing.
bool utilCopySrcFolderToDstFolder(const std::string& source, const std::string& destination);

// Library versions, in system_tools_library_version.cpp.

// Reads "CFBundleVersion" from the "__info_plist" section of the "__TEXT"
// segment of a 32-bit Mach-O file in this machine's byte order and parses it
// into `version` (fields the text lacks keep their value). True with a level
// 30 line on success; false with a level 50 line for any other file (64-bit,
// universal, empty, truncated or malformed images included).
bool GetDynamicLibraryVersion(const std::string& path, StringUtils::PackageVersion& version,
                              void* logger);

// Bundle lookup, in system_tools_bundles.cpp.

// For a bundle (a folder holding "Contents/Info.plist"): out = the
// standardised bundle path + "/Contents/MacOS/" + its "CFBundleExecutable",
// or the empty text when the list names none (or is no dictionary); true.
// False, out unchanged, for anything else, and when Info.plist cannot be read
// whole as a property list (see readPropertyList).
bool GetBundleExecutablePath(const std::string& bundlePath, std::string& out);

}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_SYSTEM_TOOLS_H_
