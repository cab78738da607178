#include "utils/system_tools.h"

#include <errno.h>
#include <fcntl.h>
#include <plist/plist.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "utils/file_utils.h"
#include "utils/logging.h"

extern char** environ;

namespace BriselUtils {
namespace FileUtils {
namespace {

constexpr const char* kComponent = "FileUtils";

std::string& hdiutilPath() {
  static std::string mHdiutilPath = "/usr/bin/hdiutil";
  return mHdiutilPath;
}

std::string& dittoPath() {
  static std::string mDittoPath = "/usr/bin/ditto";
  return mDittoPath;
}

class SpawnActions {
 public:
  SpawnActions() { mReady = posix_spawn_file_actions_init(&mActions) == 0; }
  ~SpawnActions() {
    if (mReady) posix_spawn_file_actions_destroy(&mActions);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  bool openNull(int fd, int flags) {
    mReady = mReady && posix_spawn_file_actions_addopen(&mActions, fd, "/dev/null", flags, 0) == 0;
    return mReady;
  }
  bool dup(int from, int to) {
    mReady = mReady && posix_spawn_file_actions_adddup2(&mActions, from, to) == 0;
    return mReady;
  }
  // Descriptors the host opened without close-on-exec must not reach the tool.
  bool closeTheRest() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    mReady = mReady && posix_spawn_file_actions_addclosefrom_np(&mActions, 3) == 0;
#endif
    return mReady;
  }
  bool ready() const { return mReady; }
  const posix_spawn_file_actions_t* get() const { return &mActions; }

 private:
  posix_spawn_file_actions_t mActions;
  bool mReady = false;
};

void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Runs `tool` with `arguments` and waits for it; with `output`, its standard
// output is read to the end first. True when it exits with status 0.
bool runTool(const std::string& tool, const std::vector<std::string>& arguments,
             std::string* output) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int readEnd = -1;
  int writeEnd = -1;
  if (output != nullptr) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd = fds[0];
    writeEnd = fds[1];
  }

  SpawnActions actions;
  actions.openNull(STDIN_FILENO, O_RDONLY);
  if (output != nullptr) {
    actions.dup(writeEnd, STDOUT_FILENO);
  } else {
    actions.openNull(STDOUT_FILENO, O_WRONLY);
  }
  actions.openNull(STDERR_FILENO, O_WRONLY);
  actions.closeTheRest();

  pid_t pid = -1;
  const bool started = actions.ready() && posix_spawn(&pid, tool.c_str(), actions.get(), nullptr,
                                                      argv.data(), environ) == 0;
  closeIfOpen(writeEnd);
  if (!started) {
    closeIfOpen(readEnd);
    return false;
  }

  if (output != nullptr) {
    char chunk[16384];
    for (;;) {
      const ssize_t count = read(readEnd, chunk, sizeof chunk);
      if (count > 0) {
        output->append(chunk, static_cast<size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        break;
      }
    }
    closeIfOpen(readEnd);
  }

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using PlistHolder = std::unique_ptr<void, decltype(&plist_free)>;

// The property-list library builds and frees its trees recursively, so a
// hostile document nested deeply enough overflows the stack. Real documents
// nest a few levels; deeper ones are refused before they reach the parser.
constexpr int kMaxXmlNesting = 512;
// A binary document cannot nest deeper than it has objects.
constexpr uint64_t kMaxBinaryObjects = 1u << 15;

bool startsWith(const char* data, size_t size, size_t at, const char* text) {
  const size_t length = std::strlen(text);
  return at + length <= size && std::memcmp(data + at, text, length) == 0;
}

bool nestingWithinLimit(const char* data, size_t size) {
  if (startsWith(data, size, 0, "bplist")) {
    // The trailer's last 24 bytes: object count, top object, table offset.
    if (size < 32) return false;
    uint64_t objects = 0;
    for (size_t i = size - 24; i < size - 16; ++i) {
      objects = (objects << 8) | static_cast<unsigned char>(data[i]);
    }
    return objects <= kMaxBinaryObjects;
  }
  int depth = 0;
  for (size_t at = 0; at < size; ++at) {
    if (data[at] != '<') continue;
    const bool closing = startsWith(data, size, at + 1, "/");
    const size_t name = at + (closing ? 2 : 1);
    size_t end = name;
    if (startsWith(data, size, name, "array")) {
      end += 5;
    } else if (startsWith(data, size, name, "dict")) {
      end += 4;
    } else {
      continue;
    }
    if (closing) {
      if (depth > 0) --depth;
      continue;
    }
    const bool nameEnds =
        end < size && (data[end] == '>' || std::isspace(static_cast<unsigned char>(data[end])));
    // The tag runs to its '>'; stopping at a '<' as well keeps the scan linear.
    size_t tagEnd = end;
    while (tagEnd < size && data[tagEnd] != '>' && data[tagEnd] != '<') ++tagEnd;
    const bool selfClosing = tagEnd < size && data[tagEnd] == '>' && data[tagEnd - 1] == '/';
    if (nameEnds && !selfClosing && ++depth > kMaxXmlNesting) return false;
    at = tagEnd - 1;
  }
  return true;
}

PlistHolder parsePlist(const char* data, size_t size) {
  plist_t root = nullptr;
  // The parser takes a 32-bit length; nothing larger is a property list here.
  if (size > 0 && size <= UINT32_MAX && nestingWithinLimit(data, size)) {
    plist_from_memory(data, static_cast<uint32_t>(size), &root);
  }
  return PlistHolder(root, &plist_free);
}

bool isOfType(plist_t node, plist_type type) {
  return node != nullptr && plist_get_node_type(node) == type;
}

// The text value of `key` in the dictionary `dict`; false when either is not
// what it should be.
bool dictString(plist_t dict, const char* key, std::string& value) {
  if (!isOfType(dict, PLIST_DICT)) return false;
  plist_t item = plist_dict_get_item(dict, key);
  if (!isOfType(item, PLIST_STRING)) return false;
  char* text = nullptr;
  plist_get_string_val(item, &text);
  if (text == nullptr) return false;
  value = text;
  free(text);
  return true;
}

// The first mount point of the attached image whose path standardises to
// `imagePath`'s standardised form; empty when there is none.
std::string mountPointOfImage(plist_t images, const std::string& imagePath) {
  const std::string wanted = StandardizePath(imagePath);
  const uint32_t count = plist_array_get_size(images);
  for (uint32_t i = 0; i < count; ++i) {
    plist_t image = plist_array_get_item(images, i);
    std::string path;
    if (!dictString(image, "image-path", path) || StandardizePath(path) != wanted) continue;
    plist_t entities = plist_dict_get_item(image, "system-entities");
    if (!isOfType(entities, PLIST_ARRAY)) return std::string();
    const uint32_t entityCount = plist_array_get_size(entities);
    for (uint32_t j = 0; j < entityCount; ++j) {
      std::string mountPoint;
      if (dictString(plist_array_get_item(entities, j), "mount-point", mountPoint)) {
        return mountPoint;
      }
    }
    return std::string();
  }
  return std::string();
}

uint32_t wordAt(const unsigned char* bytes, uint64_t offset) {
  uint32_t word;
  std::memcpy(&word, bytes + offset, sizeof word);
  return word;
}

bool namedAt(const unsigned char* bytes, uint64_t offset, const char* name) {
  return std::strncmp(reinterpret_cast<const char*>(bytes + offset), name, 16) == 0;
}

constexpr uint32_t kMachMagic32 = 0xFEEDFACE;
constexpr uint64_t kMachHeaderSize = 28;
constexpr uint64_t kLoadCommandHeaderSize = 8;
constexpr uint32_t kSegmentCommand32 = 1;
constexpr uint64_t kSegmentCommandSize = 56;
constexpr uint64_t kSegmentSectionCountOffset = 48;
constexpr uint64_t kSectionSize = 68;
constexpr uint64_t kSectionDataSizeOffset = 36;
constexpr uint64_t kSectionDataOffsetOffset = 40;

// The version from an embedded property list, or false. Every offset and size
// is taken from the file and checked against its size (in 64 bits, so no sum
// wraps) before anything is read through it.
bool versionFromImage(const unsigned char* bytes, uint64_t size,
                      StringUtils::PackageVersion& version) {
  if (size < kMachHeaderSize || wordAt(bytes, 0) != kMachMagic32) return false;
  const uint32_t commandCount = wordAt(bytes, 16);
  uint64_t command = kMachHeaderSize;
  for (uint32_t i = 0; i < commandCount; ++i) {
    if (command + kLoadCommandHeaderSize > size) return false;
    const uint32_t type = wordAt(bytes, command);
    const uint64_t commandSize = wordAt(bytes, command + 4);
    if (commandSize == 0) return false;
    if (command + commandSize > size) return false;
    if (type == kSegmentCommand32 && commandSize >= kSegmentCommandSize &&
        namedAt(bytes, command + 8, "__TEXT")) {
      const uint64_t sectionCount = wordAt(bytes, command + kSegmentSectionCountOffset);
      const uint64_t sections = command + kSegmentCommandSize;
      if (sections + sectionCount * kSectionSize > size) return false;
      for (uint64_t s = 0; s < sectionCount; ++s) {
        const uint64_t section = sections + s * kSectionSize;
        if (!namedAt(bytes, section, "__info_plist")) continue;
        const uint64_t dataSize = wordAt(bytes, section + kSectionDataSizeOffset);
        const uint64_t dataOffset = wordAt(bytes, section + kSectionDataOffsetOffset);
        if (dataOffset + dataSize > size) return false;
        // A private copy ends with a zero byte, whatever the parser looks at.
        const std::string data(reinterpret_cast<const char*>(bytes + dataOffset), dataSize);
        PlistHolder root = parsePlist(data.c_str(), data.size());
        std::string text;
        if (dictString(root.get(), "CFBundleVersion", text)) {
          StringUtils::GetPackageVersionFromPackageVersionString(text, version);
          return true;
        }
        break;
      }
    }
    command += commandSize;
  }
  return false;
}

}  // namespace

void SetHdiutilPath(const std::string& path) { hdiutilPath() = path; }
std::string GetHdiutilPath() { return hdiutilPath(); }
void SetDittoPath(const std::string& path) { dittoPath() = path; }
std::string GetDittoPath() { return dittoPath(); }

bool MountDmgAtPath(const std::string& imagePath, const std::string& wantedMountPoint,
                    std::string& actualMountPoint, bool& mountedHere, void* logger) {
  const std::vector<std::string> attach = {
      "attach",      imagePath,   "-noverify", "-noautoopen", "-nobrowse",
      "-noautofsck", "-readonly", "-quiet",    "-mountpoint", wantedMountPoint};
  if (runTool(hdiutilPath(), attach, nullptr)) {
    actualMountPoint = wantedMountPoint;
    mountedHere = true;
    return !actualMountPoint.empty();
  }

  LogLine(logger, 50, kComponent,
          "NOTE Failed to mount the package dmg. checking if already mounted...");
  actualMountPoint.clear();
  std::string info;
  if (!runTool(hdiutilPath(), {"info", "-plist"}, &info)) {
    LogLine(logger, 50, kComponent, "Error Failed to find the already mounted location ....");
    return false;
  }
  PlistHolder root = parsePlist(info.data(), info.size());
  if (!isOfType(root.get(), PLIST_DICT)) return false;
  plist_t images = plist_dict_get_item(root.get(), "images");
  if (!isOfType(images, PLIST_ARRAY)) return false;

  actualMountPoint = mountPointOfImage(images, imagePath);
  if (actualMountPoint.empty()) return false;
  mountedHere = false;
  return true;
}

bool UnmountDmgAtPath(const std::string& path, void* logger) {
  if (runTool(hdiutilPath(), {"detach", path, "-quiet"}, nullptr)) return true;
  LogLine(logger, 50, kComponent, "Error Failed to unmount");
  return false;
}

bool utilCopySrcFolderToDstFolder(const std::string& source, const std::string& destination) {
  const std::string tool = dittoPath();
  bool isFolder = false;
  if (!PathExists(tool, nullptr)) return false;
  if (!PathExists(source, isFolder, nullptr) || !isFolder) return false;
  return runTool(tool, {"--noqtn", source, destination}, nullptr);
}

bool GetDynamicLibraryVersion(const std::string& path, StringUtils::PackageVersion& version,
                              void* logger) {
  // Non-blocking, so that a FIFO at the path cannot stall the open.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    LogLine(logger, 50, kComponent, "Error Failed open the dylib %s while getting its version",
            path.c_str());
    return false;
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    LogLine(logger, 50, kComponent, "Error Failed to fstat file '%s' while getting its version",
            path.c_str());
    close(fd);
    return false;
  }
  // An empty file cannot be mapped and fails here like any unmappable one.
  const uint64_t size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
  void* mapping = size > 0 && size <= SIZE_MAX
                      ? mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0)
                      : MAP_FAILED;
  if (mapping == MAP_FAILED) {
    LogLine(logger, 50, kComponent, "Error Failed map the dylib %s while getting its version",
            path.c_str());
    close(fd);
    return false;
  }

  const bool found = versionFromImage(static_cast<const unsigned char*>(mapping), size, version);
  munmap(mapping, static_cast<size_t>(size));
  close(fd);

  if (found) {
    LogLine(logger, 30, kComponent, "Version for the dylib %s successfully obtained", path.c_str());
    return true;
  }
  LogLine(logger, 50, kComponent, "Error Failed to get the dylib %s  version", path.c_str());
  return false;
}

bool GetBundleExecutablePath(const std::string& bundlePath, std::string& out) {
  bool isFolder = false;
  if (!PathExists(bundlePath, isFolder, nullptr) || !isFolder) return false;
  const std::string bundle = StandardizePath(bundlePath);
  std::string infoPath = bundle;
  AppendPath(infoPath, "Contents/Info.plist", nullptr);
  bool infoIsFolder = true;
  if (!PathExists(infoPath, infoIsFolder, nullptr) || infoIsFolder) return false;

  std::vector<unsigned char> bytes;
  std::string executable;
  if (LoadContentOfFileAtPath(infoPath, UINT32_MAX, bytes, nullptr)) {
    PlistHolder root = parsePlist(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    dictString(root.get(), "CFBundleExecutable", executable);
  }
  if (executable.empty()) {
    out.clear();
    return true;
  }
  out = bundle;
  AppendPath(out, "Contents/MacOS", nullptr);
  AppendPath(out, executable, nullptr);
  return true;
}

}  // namespace FileUtils
}  // namespace BriselUtils
