// The volume queries, GetVolumeNameOfPath and isPathANetworkDrive (declared
// in file_utils.h): the mount that holds a path, read from statfs and the
// mount table.
#include <errno.h>
#include <limits.h>
#include <mntent.h>
#include <sys/statfs.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "utils/file_utils.h"
#include "utils/file_utils_internal.h"
#include "utils/no_throw.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

struct MountEntry {
  std::string source;
  std::string dir;
  std::string type;
};

// The mount-table entry whose mount point is the longest component prefix of
// the canonical form of `path` (an existing path); later entries shadow
// earlier ones on the same point.
bool findMount(const std::string& path, MountEntry& mount) {
  std::string canonical;
  if (!realPath(path, canonical)) canonical = standardizedPath(path);
  FILE* table = ::setmntent("/proc/self/mounts", "r");
  if (table == nullptr) return false;
  bool found = false;
  size_t bestLength = 0;
  struct mntent entry;
  char buffer[16384];
  while (::getmntent_r(table, &entry, buffer, sizeof buffer) != nullptr) {
    std::string dir = entry.mnt_dir;
    bool covers = dir == "/" || canonical == dir ||
                  (canonical.size() > dir.size() && canonical.compare(0, dir.size(), dir) == 0 &&
                   canonical[dir.size()] == '/');
    if (!covers || (found && dir.size() < bestLength)) continue;
    found = true;
    bestLength = dir.size();
    mount = {entry.mnt_fsname, dir, entry.mnt_type};
  }
  ::endmntent(table);
  return found;
}

// udev writes unsafe label bytes as "\xHH".
std::string decodeUdevName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::string labelOfDevice(const std::string& device) {
  if (device.empty() || device[0] != '/') return "";
  std::string target;
  if (!realPath(device, target)) return "";
  const std::string labels = "/dev/disk/by-label";
  std::vector<std::string> names;
  if (!listFolder(labels, names)) return "";
  for (const std::string& name : names) {
    std::string linked;
    if (realPath(labels + "/" + name, linked) && linked == target) return decodeUdevName(name);
  }
  return "";
}

// Walks up from `path` to the nearest ancestor that statfs accepts.
bool getMountPointOfPath(const std::string& path, std::string& existing) {
  if (path.empty() || path[0] != '/') return false;
  std::string current = path;
  for (;;) {
    // The system takes no path of PATH_MAX bytes or more: only a shorter
    // ancestor can be asked about.
    if (current.size() < PATH_MAX) {
      struct statfs info;
      if (::statfs(current.c_str(), &info) == 0) {
        existing = current;
        return true;
      }
      if ((errno != ENOENT && errno != ENAMETOOLONG) || current == "/") return false;
    }
    toParentFolder(current);
  }
}

bool isNetworkMagic(long magic) {
  switch (static_cast<uint32_t>(magic)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2/3
    case 0x5346414F:  // OpenAFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
    case 0x01021997:  // 9p
    case 0x00C36400:  // Ceph
      return true;
    default:
      return false;
  }
}

bool isNetworkType(const std::string& type) {
  static const char* const kTypes[] = {
      "nfs",   "nfs4",       "cifs",           "smb3",        "smbfs",     "afs",
      "afpfs", "9p",         "ceph",           "coda",        "lustre",    "glusterfs",
      "davfs", "fuse.sshfs", "fuse.glusterfs", "fuse.rclone", "fuse.s3fs", "fuse.gcsfuse"};
  return std::any_of(std::begin(kTypes), std::end(kTypes),
                     [&](const char* known) { return type == known; });
}

}  // namespace

bool GetVolumeNameOfPath(const std::string& path, std::string& out, void* /*logger*/) {
  return noThrow(false, [&]() -> bool {
    std::string existing;
    MountEntry mount;
    if (!getMountPointOfPath(path, existing) || !findMount(existing, mount)) return false;
    std::string name = labelOfDevice(mount.source);
    if (name.empty() && mount.dir != "/") name = baseName(mount.dir);
    if (name.empty()) {
      name = baseName(mount.source);
      if (name == "/") name = mount.source;
    }
    if (name.empty()) return false;
    out = name;
    return true;
  });
}

bool isPathANetworkDrive(const std::string& path) {
  return noThrow(false, [&]() -> bool {
    struct statfs info;
    if (path.empty() || ::statfs(path.c_str(), &info) != 0) return false;
    if (isNetworkMagic(static_cast<long>(info.f_type))) return true;
    MountEntry mount;
    return findMount(path, mount) && isNetworkType(mount.type);
  });
}

}  // namespace FileUtils
}  // namespace BriselUtils
