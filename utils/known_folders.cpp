#include "utils/known_folders.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "utils/file_utils.h"
#include "utils/file_utils_internal.h"
#include "utils/no_throw.h"

namespace BriselUtils {
namespace FileUtils {
namespace {

// The folder lookup's own domain and folder-kind codes, so that each value
// asks for the same kind of folder as on the other platforms.
constexpr int16_t kLocalDomain = -32765;
constexpr int16_t kUserDomain = -32763;
constexpr uint32_t kApplicationsFolderType = 0x61707073;
constexpr uint32_t kApplicationSupportFolderType = 0x61737570;
constexpr uint32_t kDocumentsFolderType = 0x646F6373;
constexpr uint32_t kSharedUserDataFolderType = 0x73646174;
constexpr uint32_t kUtilitiesFolderType = 0x757469C4;
constexpr uint32_t kPreferencesFolderType = 0x70726566;

constexpr const char* kMakerSuffix = "/Pelmora";
constexpr const char* kInHouseSuffix = "/Brisel";
constexpr const char* kDeploymentSuffix = "/Brisel/Stowby";

bool homeFolder(std::string& home) {
  const char* fromEnvironment = getenv("HOME");
  if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
    home = fromEnvironment;
    return true;
  }
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
  struct passwd record;
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &record, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    return false;
  }
  home = found->pw_dir;
  return true;
}

// The XDG rules take only absolute paths from their variables.
bool absoluteVariable(const char* name, std::string& value) {
  const char* text = getenv(name);
  if (text == nullptr || text[0] != '/') return false;
  value = text;
  return true;
}

// Reads `XDG_DOCUMENTS_DIR="$HOME/..."` or `XDG_DOCUMENTS_DIR="/..."` from the
// user-dirs.dirs file that xdg-user-dirs maintains.
bool documentsFromUserDirs(const std::string& home, std::string& folder) {
  std::string configHome;
  if (!absoluteVariable("XDG_CONFIG_HOME", configHome)) configHome = home + "/.config";
  std::string content;
  if (!LoadContentOfFileAtPath(configHome + "/user-dirs.dirs", content, nullptr)) return false;

  static const std::string kKey = "XDG_DOCUMENTS_DIR";
  bool found = false;
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, kKey.size(), kKey) != 0) continue;
    at = line.find_first_not_of(" \t", at + kKey.size());
    if (at == std::string::npos || line[at] != '=') continue;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line[at] != '"') continue;
    std::string value;
    bool closed = false;
    for (size_t i = at + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      folder = home + value.substr(5);
      found = true;
    } else if (!value.empty() && value[0] == '/') {
      folder = value;
      found = true;
    }
  }
  if (found) RemoveSeparatorAtEnd(folder);
  return found && !folder.empty();
}

bool folderOfKind(int16_t domain, uint32_t kind, std::string& folder) {
  if (domain == kLocalDomain) {
    switch (kind) {
      case kApplicationsFolderType:
      case kUtilitiesFolderType:
        folder = "/opt";
        return true;
      case kApplicationSupportFolderType:
        folder = "/usr/local/share";
        return true;
      case kSharedUserDataFolderType:
        folder = "/var/lib";
        return true;
      case kPreferencesFolderType:
        folder = "/etc";
        return true;
      default:
        return false;
    }
  }
  std::string home;
  if (domain != kUserDomain || !homeFolder(home)) return false;
  switch (kind) {
    case kDocumentsFolderType:
      if (documentsFromUserDirs(home, folder)) return true;
      if (absoluteVariable("XDG_DOCUMENTS_DIR", folder)) return true;
      folder = home + "/Documents";
      return true;
    case kApplicationSupportFolderType:
      if (absoluteVariable("XDG_DATA_HOME", folder)) return true;
      folder = home + "/.local/share";
      return true;
    default:
      return false;
  }
}

// Like the platform lookup with its create flag: a missing folder is made.
// Failure leaves path unchanged.
bool findSystemFolder(int16_t domain, uint32_t kind, std::string& path) {
  std::string folder;
  if (!folderOfKind(domain, kind, folder)) return false;
  if (!isFolder(folder) && !CreateDirectoryAtPath(folder, false, nullptr)) return false;
  path = folder;
  return true;
}

// The lookup's result is the answer (values 0, 2, 3, 31).
bool lookupResult(int16_t domain, uint32_t kind, std::string& path) {
  return findSystemFolder(domain, kind, path);
}

// A folder below one the lookup cannot find is no folder at all: without a
// home, "/Pelmora" or the caller's old text plus a suffix would be taken for
// one (and made at the top of the file system by a privileged caller).
bool lookupWithSuffix(int16_t domain, uint32_t kind, const std::string& suffix, std::string& path) {
  std::string folder;
  if (!findSystemFolder(domain, kind, folder)) return false;
  path = folder + suffix;
  return true;
}

// The console user is the process's own user here: nothing switches users.
bool getConsoleUserPelmoraSupportFolder(std::string& path) {
  return lookupWithSuffix(kUserDomain, kApplicationSupportFolderType, kMakerSuffix, path);
}

// Programs have no bundles here, so the running application is the executable
// itself.
bool getBundleOrExecutableFolder(std::string& path) {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      path.assign(buffer.data(), static_cast<size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Makes the folder `name` of the folder open as `parent` with `mode`, and
// then holds it in `parent`, so that the next level is made in it. An
// existing folder counts as made (a link to one too: the user's own
// arrangement); anything else in the way does not. A folder made here is
// opened without following a link: by path, whoever may write `parent`
// could have put a link in its place and had the next level made, and the
// caller's files put, where it leads.
bool makeFolderIn(OwnedFd& parent, const char* name, mode_t mode) {
  const bool made = mkdirat(parent.get(), name, mode) == 0;
  if (!made && errno != EEXIST) return false;
  const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | (made ? O_NOFOLLOW : 0);
  OwnedFd folder(openat(parent.get(), name, flags));
  if (!folder.valid()) return false;
  parent.reset(folder.release());
  return true;
}

bool userLogsFolder(std::string& path) {
  std::string home;
  if (!homeFolder(home)) return false;
  OwnedFd folder(openFolderToActIn(home));
  if (!folder.valid() || !makeFolderIn(folder, "Library", 0700) ||
      !makeFolderIn(folder, "Logs", 0700)) {
    return false;
  }
  path = home + "/Library/Logs";
  return true;
}

}  // namespace

bool GetDirectoryPath(PathType type, std::string& path, void* /*logger*/) {
  return noThrow(false, [&]() -> bool {
    switch (type) {
      case kApplicationsFolder:
        return lookupResult(kLocalDomain, kApplicationsFolderType, path);
      case kApplicationSupportFolder:
      case kLocalApplicationSupportFolder:
        return lookupResult(kLocalDomain, kApplicationSupportFolderType, path);
      case kHomeFolder:
        return homeFolder(path);
      case kUserDocumentsFolder:
        return lookupWithSuffix(kUserDomain, kDocumentsFolderType, "", path);
      case kUserApplicationSupportFolder:
        return lookupWithSuffix(kUserDomain, kApplicationSupportFolderType, "", path);
      case kSharedUserDataFolder:
        return lookupWithSuffix(kLocalDomain, kSharedUserDataFolderType, "", path);
      case kTemporaryFolder:
        path = "/tmp";
        return true;
      case kRunningApplication:
        return getBundleOrExecutableFolder(path);
      case kRunningApplicationFolder: {
        std::string application;
        if (!getBundleOrExecutableFolder(application)) return false;
        GetParentDirectory(application);
        path = application;
        return true;
      }
      case kPelmoraSupportFolder:
        return lookupWithSuffix(kLocalDomain, kApplicationSupportFolderType, kMakerSuffix, path);
      case kUserPelmoraSupportFolder:
        return getConsoleUserPelmoraSupportFolder(path);
      case kSharedPelmoraFolder:
        return lookupWithSuffix(kLocalDomain, kSharedUserDataFolderType, kMakerSuffix, path);
      case kBriselSupportFolder:
        return lookupWithSuffix(kLocalDomain, kApplicationSupportFolderType,
                                std::string(kMakerSuffix) + kInHouseSuffix, path);
      case kUserBriselSupportFolder:
        return lookupWithSuffix(kUserDomain, kApplicationSupportFolderType,
                                std::string(kMakerSuffix) + kInHouseSuffix, path);
      case kSharedBriselFolder:
        return lookupWithSuffix(kLocalDomain, kSharedUserDataFolderType,
                                std::string(kMakerSuffix) + kInHouseSuffix, path);
      case kGrennetUtilitiesFolder:
        return lookupWithSuffix(kLocalDomain, kUtilitiesFolderType, "/Grennet/", path);
      case kStowbySupportFolder:
        return lookupWithSuffix(kLocalDomain, kApplicationSupportFolderType,
                                std::string(kMakerSuffix) + kDeploymentSuffix, path);
      case kUserStowbySupportFolder:
        return lookupWithSuffix(kUserDomain, kApplicationSupportFolderType,
                                std::string(kMakerSuffix) + kDeploymentSuffix, path);
      case kGrennetRefsFolder:
        return lookupWithSuffix(kLocalDomain, kApplicationSupportFolderType,
                                std::string(kMakerSuffix) + "/Grennet/GRNRefs", path);
      case kLumvarRefsFolder:
        return lookupWithSuffix(kLocalDomain, kApplicationSupportFolderType,
                                std::string(kMakerSuffix) + "/LMVRefs", path);
      case kLumvarFolder:
        return lookupWithSuffix(kLocalDomain, kApplicationSupportFolderType,
                                std::string(kMakerSuffix) + "/Lumvar", path);
      case kOrvantaUtilitiesFolder:
        return lookupWithSuffix(kLocalDomain, kUtilitiesFolderType, "/Pelmora Orvanta/", path);
      case kPreferencesFolder:
        return lookupResult(kLocalDomain, kPreferencesFolderType, path);
      case kUserLogsFolder:
        return userLogsFolder(path);
      default:
        return false;
    }
  });
}

}  // namespace FileUtils
}  // namespace BriselUtils
