// Localizes the panel's texts through the host's localization extension: one
// synchronous request per resource key not seen before, answers kept for the
// life of the object, numbered placeholders "{n}" filled on request.
#ifndef TESSALY_CLIENTS_LOCALIZATION_MANAGER_H_
#define TESSALY_CLIENTS_LOCALIZATION_MANAGER_H_

#include <cstdarg>
#include <cstddef>
#include <map>
#include <string>

class ProcessMessageManager;

class LocalizationManager {
 public:
  // A localized text, as answered or as filled, is at most this long: texts
  // end up in dialogs and answers are kept for the life of the object; no
  // real one comes near this.
  static constexpr size_t kMaxTextBytes = 1 << 20;

  // Keeps `manager` (not owned, may be null: keys then come back unchanged).
  // Cache, dictionary folder and key prefix start empty; nothing is sent.
  explicit LocalizationManager(ProcessMessageManager* manager);
  LocalizationManager(const LocalizationManager&) = delete;
  LocalizationManager& operator=(const LocalizationManager&) = delete;

  // The text for a key "resource=default": the cached or newly asked text,
  // else the default text. Refers either to `key` itself (keys that are not
  // looked up) or to a cache entry valid until Reset; copy it before `key` or
  // the entry goes away.
  const std::string& LocalizeString(const std::string& key);
  // The localized text with "{0}" replaced by `first`, "{1}" by the next
  // argument and so on. The argument list must end with a null pointer; a
  // null `first` returns the text with no replacement. Filling stops before
  // an argument would make the text longer than kMaxTextBytes: that
  // placeholder and the later ones are left as they stand.
  std::string LocalizeString(const std::string& key, const char* first, ...)
      __attribute__((sentinel));
  // The worker of the overload above: `first`, then the arguments in `args`
  // up to a null pointer. `args` is not read when `first` is null.
  std::string LocalizeString(const std::string& key, va_list args, const char* first);

  // The dictionary's text for `resourceName`, without a default: blanks are
  // removed and the key prefix put in front as for LocalizeString, and the
  // whole name is the resource. With `keep`, the answer (also the lack of
  // one) is kept apart from LocalizeString's texts and later calls ask
  // nothing; without it the extension is asked on every call and nothing is
  // kept, for names that others choose, which would grow the kept answers
  // without bound. False, `text` untouched, when the name is empty without
  // its blanks (nothing sent), there is no manager, or there is no text.
  bool LookupString(const std::string& resourceName, std::string& text, bool keep);

  // The extension's text for the full key, asked with the dictionary folder
  // path; "" when the key is empty or there is no manager (nothing sent), or
  // when the answer is no XML, holds no localizedData/data or a text longer
  // than kMaxTextBytes.
  std::string getLocalizedString(const std::string& fullKey, const std::string& folderPath);

  // A copy of `text` with every "{index}" replaced by `value`.
  static std::string replacePlaceholderInString(const std::string& text, const std::string& value,
                                                int index);

  // Forgets every cached text and kept answer; folder and prefix stay.
  void Reset();
  void SetDictionaryFolderPath(const std::string& folder);
  void SetKeyPrefix(const std::string& prefix);

 private:
  // The folder path sent with each request: the manager's resource folder
  // joined with dictionaryFolder ("Dictionary" unless set).
  std::string dictionaryFolderPath();
  // The extension's text for a resource key (blanks already removed), asked
  // under its full key; "" when it has none. Needs a manager.
  std::string askExtension(const std::string& resourceKey);
  // keyPrefix, computed from the applet folder's last component when empty.
  const std::string& ensureKeyPrefix();

  ProcessMessageManager* manager;
  std::map<std::string, std::string> cache;
  // Answers of LookupString by resource key; "" where the dictionary had none.
  std::map<std::string, std::string> answers;
  std::string dictionaryFolder;
  std::string keyPrefix;
};

#endif  // TESSALY_CLIENTS_LOCALIZATION_MANAGER_H_
