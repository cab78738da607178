#include "utils/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <mntent.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "utils/logging.h"
#include "utils/string_utils.h"

extern char** environ;

namespace BriselUtils {
namespace FileUtils {

namespace {

constexpr const char* kComponent = "FileUtils";
constexpr const char* kDirectoryNotPresent = "Directory to open not present at location '%s'";
constexpr const char* kHiddenListName = ".hidden";
constexpr const char* kOpenerEnvVar = "BRISEL_FILEUTILS_OPENER";
constexpr const char* kDefaultOpener = "xdg-open";

namespace fs = std::filesystem;

// The POSIX dirname rule on a text; an empty text gives ".".
std::string dirName(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path.empty() ? "." : "/";
  size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  size_t parentEnd = path.find_last_not_of('/', slash);
  if (parentEnd == std::string::npos) return "/";
  return path.substr(0, parentEnd + 1);
}

// The last component, ignoring trailing separators.
std::string baseName(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path.empty() ? "" : "/";
  size_t slash = path.rfind('/', end);
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(start, end + 1 - start);
}

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Entry names of a folder other than "." and "..", in directory order.
bool listFolder(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

std::string homeFolderOf(const std::string& user) {
  if (user.empty()) {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
  }
  long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
  struct passwd record;
  struct passwd* found = nullptr;
  int rc = user.empty() ? ::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found)
                        : ::getpwnam_r(user.c_str(), &record, buffer.data(), buffer.size(), &found);
  if (rc != 0 || found == nullptr || found->pw_dir == nullptr) return "";
  return found->pw_dir;
}

// Reads the whole file; false when it cannot be opened or read.
bool readAllBytes(const std::string& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  char chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    data.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  if (ok) bytes.swap(data);
  return ok;
}

bool writeAllBytes(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool isValidUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    p += extra + 1;
  }
  return true;
}

void appendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 with a byte-order mark to UTF-8; false without a mark, for an odd
// byte count or an unpaired surrogate.
bool utf16WithBomToUtf8(const std::string& bytes, std::string& out) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  bool little;
  if (b[0] == 0xFF && b[1] == 0xFE) {
    little = true;
  } else if (b[0] == 0xFE && b[1] == 0xFF) {
    little = false;
  } else {
    return false;
  }
  auto unitAt = [&](size_t i) -> uint32_t {
    return little ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]);
  };
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 2; i < bytes.size(); i += 2) {
    uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return false;
      uint32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), text);
      i += 2;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    } else {
      appendUtf8(unit, text);
    }
  }
  out.swap(text);
  return true;
}

struct MountEntry {
  std::string source;
  std::string dir;
  std::string type;
};

// The mount-table entry whose mount point is the longest component prefix of
// the canonical form of `path` (an existing path); later entries shadow
// earlier ones on the same point.
bool findMount(const std::string& path, MountEntry& mount) {
  std::string canonical = path;
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    canonical = resolved;
    std::free(resolved);
  } else {
    canonical = StandardizePath(path);
  }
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
  char* resolvedDevice = ::realpath(device.c_str(), nullptr);
  if (resolvedDevice == nullptr) return "";
  std::string target = resolvedDevice;
  std::free(resolvedDevice);
  const std::string labels = "/dev/disk/by-label";
  std::vector<std::string> names;
  if (!listFolder(labels, names)) return "";
  for (const std::string& name : names) {
    std::string link = labels + "/" + name;
    char* resolved = ::realpath(link.c_str(), nullptr);
    if (resolved == nullptr) continue;
    bool same = target == resolved;
    std::free(resolved);
    if (same) return decodeUdevName(name);
  }
  return "";
}

// Walks up from `path` to the nearest ancestor that statfs accepts.
bool getMountPointOfPath(const std::string& path, std::string& existing) {
  if (path.empty() || path[0] != '/') return false;
  std::string current = path;
  for (;;) {
    struct statfs info;
    if (::statfs(current.c_str(), &info) == 0) {
      existing = current;
      return true;
    }
    if ((errno != ENOENT && errno != ENAMETOOLONG) || current == "/") return false;
    current = dirName(current);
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

// The name that the parent's hidden list uses for the folder at `path`.
bool hiddenListEntry(const std::string& path, std::string& listPath, std::string& name) {
  std::string standard = StandardizePath(path);
  name = baseName(standard);
  if (name.empty() || name == "/" || name == "." || name == ".." ||
      name.find('\n') != std::string::npos) {
    return false;
  }
  listPath = dirName(standard);
  return AppendPath(listPath, kHiddenListName, nullptr);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

bool checkFolderForFlagChange(const std::string& path, void* logger) {
  if (!isFolder(path)) {
    LogLine(logger, 40, kComponent, kDirectoryNotPresent, path.c_str());
    return false;
  }
  return true;
}

std::string fileUrlOf(const std::string& path) {
  std::string absolute = path;
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    absolute = resolved;
    std::free(resolved);
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolute) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0x0F];
    }
  }
  return url;
}

uint64_t randomTag() {
  uint64_t tag = 0;
  if (::getrandom(&tag, sizeof tag, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof tag)) {
    tag = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
          (static_cast<uint64_t>(::getpid()) << 32) ^ reinterpret_cast<uintptr_t>(&tag);
  }
  return tag;
}

// Creates a new, unique file beside `path` (mode 0666 before the umask, as a
// plain create would give); returns its descriptor or -1.
int createSiblingTemp(const std::string& path, std::string& tempPath) {
  std::string folder = dirName(path);
  std::string stem = baseName(path).substr(0, 64);
  for (int attempt = 0; attempt < 64; ++attempt) {
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(randomTag()));
    std::string candidate = folder + "/." + stem + "." + tag + ".tmp";
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      tempPath = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

bool AppendPath(std::string& path, const std::string& component, void* /*logger*/) {
  if (path.empty() || component.empty()) return false;
  size_t start = component.find_first_not_of('/');
  if (path.back() != '/') path += '/';
  if (start != std::string::npos) path.append(component, start, std::string::npos);
  return true;
}

bool GetFileNameFromPath(const std::string& path, std::string& out, void* /*logger*/) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) out = path.substr(slash + 1);
  return true;
}

bool GetParentDirectory(std::string& path) {
  if (path.empty()) return false;
  path = dirName(path);
  return true;
}

bool RemoveSeparatorAtEnd(std::string& path) {
  if (path.empty()) return false;
  size_t end = path.find_last_not_of('/');
  path.erase(end == std::string::npos ? 0 : end + 1);
  return true;
}

std::string StandardizePath(const std::string& path) {
  if (path.empty()) return path;
  std::string text = path;
  if (text[0] == '~') {
    size_t slash = text.find('/');
    std::string user = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home = homeFolderOf(user);
    if (!home.empty()) text = home + (slash == std::string::npos ? "" : text.substr(slash));
  }
  bool absolute = text[0] == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && absolute) {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '/';
    result += parts[i];
  }
  return result.empty() ? "." : result;
}

bool ConvertPathToOSPath(std::string& path) {
  StringUtils::Replace(path, "\\", "/");
  path = StandardizePath(path);
  return true;
}

bool getAbsoluteFilePath(const std::string& path, std::string& out) {
  char* resolved = path.empty() ? nullptr : ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    out = path;
    return false;
  }
  out = resolved;
  std::free(resolved);
  return true;
}

bool PathExists(const std::string& path, void* /*logger*/) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool PathExists(const std::string& path, bool& isDirectory, void* /*logger*/) {
  struct stat st;
  bool exists = !path.empty() && ::stat(path.c_str(), &st) == 0;
  isDirectory = exists && S_ISDIR(st.st_mode);
  return exists;
}

bool isDirectoryEmpty(const std::string& path) {
  std::vector<std::string> names;
  if (path.empty() || !listFolder(path, names)) return false;
  return names.empty() || (names.size() == 1 && names[0] == ".DS_Store");
}

bool GetFileSize(const std::string& path, uint64_t& size) {
  size = 0;
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool GetVolumeNameOfPath(const std::string& path, std::string& out, void* /*logger*/) {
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
}

bool isPathANetworkDrive(const std::string& path) {
  struct statfs info;
  if (path.empty() || ::statfs(path.c_str(), &info) != 0) return false;
  if (isNetworkMagic(static_cast<long>(info.f_type))) return true;
  MountEntry mount;
  return findMount(path, mount) && isNetworkType(mount.type);
}

bool CreateDirectoryAtPath(const std::string& path, bool setPermissions, void* logger) {
  struct stat st;
  if (!path.empty() && ::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (path.empty()) return false;
  std::string parent = dirName(path);
  // A path that is its own dirname and still cannot be stat'ed ("." in a
  // removed working folder) would otherwise recurse forever.
  if (parent == path || !CreateDirectoryAtPath(parent, setPermissions, logger)) return false;
  if (::mkdir(path.c_str(), 0775) != 0) return false;
  if (!setPermissions) return true;
  if (::chmod(path.c_str(), 0775) != 0) {
    ::rmdir(path.c_str());
    return false;
  }
  struct stat parentStatus;
  if (::lstat(parent.c_str(), &parentStatus) == 0 && !S_ISLNK(parentStatus.st_mode)) {
    // Ownership is best effort: only a privileged process may give it away.
    if (::chown(path.c_str(), parentStatus.st_uid, parentStatus.st_gid) != 0) {
    }
  }
  return true;
}

bool DeleteDirectoryAtPath(const std::string& path, bool recursive, void* logger, bool logSuccess) {
  if (path.empty()) return false;
  if (!recursive) {
    std::vector<std::string> names;
    listFolder(path, names);
    if (!names.empty()) return false;
  }
  std::error_code error;
  struct stat st;
  // remove_all reports success for a missing item; a removal of nothing is a
  // failure to the callers.
  if (::lstat(path.c_str(), &st) != 0) {
    error.assign(errno, std::generic_category());
  } else {
    fs::remove_all(fs::path(path), error);
  }
  if (error) {
    std::string description = error.message();
    LogLine(logger, 40, kComponent, "Failed to remove file. Error: %s", description.c_str());
    return false;
  }
  if (logSuccess) {
    LogLine(logger, 30, kComponent, "Successfully deleted directory from path: %s. Recursive: %d",
            path.c_str(), recursive ? 1 : 0);
  }
  return true;
}

bool DeleteFileAtPath(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return true;
  return std::remove(path.c_str()) == 0;
}

bool RenamePathToPath(const std::string& from, const std::string& to, void* logger) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  int code = errno;
  std::string reason = std::strerror(code);
  LogLine(logger, 50, kComponent,
          "Failed to rename Error code (%d:%s) the directory from %s to %s.", code, reason.c_str(),
          from.c_str(), to.c_str());
  return false;
}

bool CopyFileFromSourceToDestination(const std::string& source, const std::string& destination,
                                     bool overwrite, void* logger) {
  bool sourceIsFolder = false;
  if (overwrite && PathExists(source, sourceIsFolder, logger) && !sourceIsFolder &&
      !DeleteFileAtPath(destination)) {
    LogLine(logger, 50, kComponent, "Unable to delete destination file '%s'.", destination.c_str());
    return false;
  }
  if (!destination.empty()) CreateDirectoryAtPath(dirName(destination), false, logger);
  std::error_code error;
  struct stat st;
  // A folder copy into an existing folder would merge silently; the copy must
  // fail instead, as it does for a file.
  if (source.empty() || destination.empty() || ::lstat(destination.c_str(), &st) == 0) {
    error = std::make_error_code(std::errc::file_exists);
  } else {
    fs::copy(fs::path(source), fs::path(destination),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  }
  if (error) {
    LogLine(logger, 50, kComponent, "Error Failed to copy src file '%s' to dst file '%s'.",
            source.c_str(), destination.c_str());
    return false;
  }
  return true;
}

bool SetMode(const std::string& path, int mode) {
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool HideDirectoryAtPath(const std::string& path, void* logger) {
  if (!checkFolderForFlagChange(path, logger)) return false;
  std::string listPath;
  std::string name;
  if (!hiddenListEntry(path, listPath, name)) return true;
  std::string text;
  std::vector<std::string> lines;
  if (readAllBytes(listPath, text)) lines = splitLines(text);
  if (std::find(lines.begin(), lines.end(), name) == lines.end()) {
    lines.push_back(name);
    CreateFileWithContentAtPath(listPath, joinLines(lines), nullptr);
  }
  return true;
}

bool UnHideDirectoryAtPath(const std::string& path, void* logger) {
  if (!checkFolderForFlagChange(path, logger)) return false;
  std::string listPath;
  std::string name;
  std::string text;
  if (!hiddenListEntry(path, listPath, name) || !readAllBytes(listPath, text)) return true;
  std::vector<std::string> lines = splitLines(text);
  auto kept = std::remove(lines.begin(), lines.end(), name);
  if (kept == lines.end()) return true;
  lines.erase(kept, lines.end());
  bool onlyBlank =
      std::all_of(lines.begin(), lines.end(), [](const std::string& line) { return line.empty(); });
  if (onlyBlank) {
    ::unlink(listPath.c_str());
  } else {
    CreateFileWithContentAtPath(listPath, joinLines(lines), nullptr);
  }
  return true;
}

bool OpenDirectoryAtPath(const std::string& path, void* logger) {
  if (!isFolder(path)) {
    LogLine(logger, 40, kComponent, kDirectoryNotPresent, path.c_str());
    return false;
  }
  const char* program = std::getenv(kOpenerEnvVar);
  if (program == nullptr || program[0] == '\0') program = kDefaultOpener;
  std::string programName = program;
  std::string url = fileUrlOf(path);
  char* argv[] = {programName.data(), url.data(), nullptr};

  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return true;
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // The desktop's answer is not awaited; the opener detaches on its own.
  ::posix_spawnp(&child, programName.c_str(), &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  return true;
}

bool FlushFileBuffers(const std::string& /*path*/) { return true; }

namespace {

// Walks the folder depth first; `visit` gets the relative name and whether
// the entry is a folder (symbolic links followed for that question, never for
// descending), and returns whether to descend into it.
template <typename Visit>
void walkFolder(const std::string& path, Visit visit) {
  std::error_code error;
  fs::recursive_directory_iterator it(fs::path(path), fs::directory_options::skip_permission_denied,
                                      error);
  if (error) return;
  const std::string& base = path;
  for (fs::recursive_directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const std::string& full = it->path().native();
    std::string relative = full.size() > base.size() ? full.substr(base.size()) : full;
    size_t start = relative.find_first_not_of('/');
    relative.erase(0, start == std::string::npos ? relative.size() : start);
    std::error_code typeError;
    bool folder = it->is_directory(typeError);
    if (!visit(relative, folder)) it.disable_recursion_pending();
  }
}

}  // namespace

bool GetFilePathsAtPath(const std::string& path, std::vector<std::string>& paths, bool recursive,
                        void* logger) {
  walkFolder(path, [&](const std::string& relative, bool folder) {
    if (!recursive && folder) return false;
    std::string full = path;
    if (AppendPath(full, relative, logger)) paths.push_back(full);
    return true;
  });
  return true;
}

bool GetFilePathsWithExtensionAtPath(const std::string& path, const std::string& extension,
                                     std::vector<std::string>& paths, bool recursive,
                                     void* logger) {
  std::string suffix = !extension.empty() && extension[0] == '.' ? extension : "." + extension;
  walkFolder(path, [&](const std::string& relative, bool folder) {
    if (!recursive && folder) return false;
    if (relative.size() > suffix.size() &&
        relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0) {
      std::string full = path;
      if (AppendPath(full, relative, logger)) paths.push_back(full);
    }
    return true;
  });
  return true;
}

bool CreateFileWithContentAtPath(const std::string& path, const std::string& content,
                                 void* /*logger*/) {
  if (path.empty()) return false;
  std::string tempPath;
  int fd = createSiblingTemp(path, tempPath);
  if (fd < 0) return false;
  bool ok = writeAllBytes(fd, content) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tempPath.c_str());
    return false;
  }
  // The rename itself survives a crash only once the folder is synced.
  int folder = ::open(dirName(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool LoadContentOfFileAtPath(const std::string& path, std::string& out, void* logger) {
  std::string bytes;
  if (!PathExists(path, logger) || !readAllBytes(path, bytes)) return false;
  if (isValidUtf8(bytes)) {
    out.swap(bytes);
    return true;
  }
  return utf16WithBomToUtf8(bytes, out);
}

bool LoadContentOfFileAtPath(const std::string& path, unsigned long maxBytes,
                             std::vector<unsigned char>& out, void* /*logger*/) {
  out.clear();
  struct stat st;
  // A folder opens for reading on this platform but has no content to give.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  off_t size = 0;
  if (::fseeko(file, 0, SEEK_END) == 0) size = ::ftello(file);
  ::fseeko(file, 0, SEEK_SET);
  if (size > 0) {
    size_t count = std::min<uint64_t>(static_cast<uint64_t>(size), maxBytes);
    out.assign(count, 0);
    size_t read = std::fread(out.data(), 1, count, file);
    (void)read;
  }
  std::fclose(file);
  return true;
}

}  // namespace FileUtils
}  // namespace BriselUtils
