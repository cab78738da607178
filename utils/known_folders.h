// Well-known folders: system folders, the user's own folders, the temporary
// folder, the running program and the maker's folders below them.
//
// On Linux the folders lie at these places. `home` is $HOME, else the home of
// the effective user in the password database; `data` is $XDG_DATA_HOME, else
// home/.local/share; `docs` is XDG_DOCUMENTS_DIR from user-dirs.dirs (in
// $XDG_CONFIG_HOME, else home/.config), else the variable XDG_DOCUMENTS_DIR,
// else home/Documents. Relative XDG values are ignored, as the XDG
// base-directory rules ask. The "console user" is the process's own user: the
// library never changes its user.
//
// clang-format off
// | value  | folder                                  | Linux path                               |
// |--------|-----------------------------------------|------------------------------------------|
// | 0      | applications, machine-wide              | /opt                                     |
// | 2, 3   | application support, machine-wide       | /usr/local/share                         |
// | 9      | home                                    | home                                     |
// | 10     | the user's documents                    | docs                                     |
// | 12     | the user's application support          | data                                     |
// | 13     | data shared by all users                | /var/lib                                 |
// | 15     | temporary folder                        | /tmp                                     |
// | 16     | the running program                     | the executable (/proc/self/exe)          |
// | 17     | the folder that holds it                | the executable's folder                  |
// | 18     | maker, machine-wide                     | /usr/local/share/Pelmora                 |
// | 19     | maker, user                             | data/Pelmora                             |
// | 20     | maker, shared                           | /var/lib/Pelmora                         |
// | 21     | in-house, machine-wide                  | /usr/local/share/Pelmora/Brisel          |
// | 22     | in-house, user                          | data/Pelmora/Brisel                      |
// | 23     | in-house, shared                        | /var/lib/Pelmora/Brisel                  |
// | 24     | application manager                     | /opt/Grennet/                            |
// | 25     | deployment, machine-wide                | /usr/local/share/Pelmora/Brisel/Stowby   |
// | 26     | deployment, user                        | data/Pelmora/Brisel/Stowby               |
// | 27     | app manager's references                | /usr/local/share/Pelmora/Grennet/GRNRefs |
// | 28     | desktop component's refs                | /usr/local/share/Pelmora/LMVRefs         |
// | 29     | desktop component                       | /usr/local/share/Pelmora/Lumvar          |
// | 30     | product family's utilities              | /opt/Pelmora Orvanta/                    |
// | 31     | preferences, machine-wide               | /etc                                     |
// | 32     | the user's log folder                   | home/Library/Logs (mode 0700)            |
// | others | not supported (1, 4-8, 11, 14, <0, >32) | false                                    |
// clang-format on
//
// Programs have no bundles here, so 16 is the executable itself. Utilities
// have no folder of their own: add-on packages each get one in /opt, so 24
// and 30 lie there. The lookup behind 0, 2, 3, 10, 12, 13 and 31 (and the
// values built on them) makes its folder with any missing parents when it is
// missing (CreateDirectoryAtPath) and fails when it can neither find nor make
// it; the maker's folders below are only named, never made.
#ifndef TESSALY_UTILS_KNOWN_FOLDERS_H_
#define TESSALY_UTILS_KNOWN_FOLDERS_H_

#include <string>

namespace BriselUtils {
namespace FileUtils {

// The well-known folders by number; the numbers are fixed, gaps and values
// above kUserLogsFolder are not supported. Any int may be passed.
enum PathType : int {
  kApplicationsFolder = 0,
  kUnsupportedFolder1 = 1,
  kApplicationSupportFolder = 2,
  kLocalApplicationSupportFolder = 3,
  kUnsupportedFolder4 = 4,
  kUnsupportedFolder5 = 5,
  kUnsupportedFolder6 = 6,
  kUnsupportedFolder7 = 7,
  kUnsupportedFolder8 = 8,
  kHomeFolder = 9,
  kUserDocumentsFolder = 10,
  kUnsupportedFolder11 = 11,
  kUserApplicationSupportFolder = 12,
  kSharedUserDataFolder = 13,
  kUnsupportedFolder14 = 14,
  kTemporaryFolder = 15,
  kRunningApplication = 16,
  kRunningApplicationFolder = 17,
  kPelmoraSupportFolder = 18,
  kUserPelmoraSupportFolder = 19,
  kSharedPelmoraFolder = 20,
  kBriselSupportFolder = 21,
  kUserBriselSupportFolder = 22,
  kSharedBriselFolder = 23,
  kGrennetUtilitiesFolder = 24,
  kStowbySupportFolder = 25,
  kUserStowbySupportFolder = 26,
  kGrennetRefsFolder = 27,
  kLumvarRefsFolder = 28,
  kLumvarFolder = 29,
  kOrvantaUtilitiesFolder = 30,
  kPreferencesFolder = 31,
  kUserLogsFolder = 32,
};

// path = the folder of `type` (see the table above). False, path unchanged,
// for an unsupported value, when the lookup behind a value (or behind the
// value it is built on) fails, when the home or the running program cannot be
// found (9, 16, 17, 32) or when value 32 cannot make its folder. Logs nothing.
bool GetDirectoryPath(PathType type, std::string& path, void* logger);

}  // namespace FileUtils
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_KNOWN_FOLDERS_H_
