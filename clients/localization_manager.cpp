#include "clients/localization_manager.h"

#include <algorithm>

#include "plugin/process_message_manager.h"
#include "utils/file_utils.h"
#include "utils/string_utils.h"
#include "utils/xml_builder.h"
#include "utils/xml_parser.h"

namespace {

const char kExtensionID[] = "LocManager_CoreExt";
const char kExtensionVersion[] = "1.0";
const char kLocalizeMessage[] = "LocalizeData";
const char kDefaultDictionaryFolder[] = "Dictionary";
const char kPrefixHead[] = "$$$/XELT/";

std::string Placeholder(int index) { return "{" + std::to_string(index) + "}"; }

// True when the first "=" sits inside the span from the first "{|" to the
// next "}": such a key carries markup, not a default text, and is left alone.
bool IsInsideMarkupSpan(const std::string& key, std::string::size_type equals) {
  const std::string::size_type open = key.find("{|");
  if (open == std::string::npos) return false;
  const std::string::size_type close = key.find('}', open + 2);
  if (close == std::string::npos) return false;
  return equals >= open && equals < close;
}

// Blanks in a resource key are not part of the resource's name.
void removeBlanks(std::string& resourceKey) {
  resourceKey.erase(std::remove(resourceKey.begin(), resourceKey.end(), ' '), resourceKey.end());
}

}  // namespace

LocalizationManager::LocalizationManager(ProcessMessageManager* manager) : manager(manager) {}

const std::string& LocalizationManager::LocalizeString(const std::string& key) {
  if (key.empty()) return key;
  const std::string::size_type equals = key.find('=');
  std::string resourceKey;
  std::string defaultText;
  if (equals == std::string::npos || equals == 0) {
    resourceKey = key;
    defaultText = key;
  } else {
    if (IsInsideMarkupSpan(key, equals)) return key;
    resourceKey = key.substr(0, equals);
    defaultText = key.substr(equals + 1);
  }
  removeBlanks(resourceKey);
  if (resourceKey.empty()) return key;

  auto cached = cache.find(resourceKey);
  if (cached != cache.end()) return cached->second;
  if (manager == nullptr) return key;

  std::string text = askExtension(resourceKey);
  if (text.empty()) text = std::move(defaultText);
  return cache.emplace(std::move(resourceKey), std::move(text)).first->second;
}

bool LocalizationManager::LookupString(const std::string& resourceName, std::string& text,
                                       bool keep) {
  std::string resourceKey = resourceName;
  removeBlanks(resourceKey);
  if (resourceKey.empty() || manager == nullptr) return false;
  auto kept = answers.find(resourceKey);
  std::string answer = kept != answers.end() ? kept->second : askExtension(resourceKey);
  if (keep && kept == answers.end()) answers.emplace(std::move(resourceKey), answer);
  if (answer.empty()) return false;
  text = std::move(answer);
  return true;
}

std::string LocalizationManager::askExtension(const std::string& resourceKey) {
  const std::string folderPath = dictionaryFolderPath();
  const std::string& prefix = ensureKeyPrefix();
  const std::string fullKey =
      resourceKey.compare(0, prefix.size(), prefix) == 0 ? resourceKey : prefix + resourceKey;
  return getLocalizedString(fullKey, folderPath);
}

std::string LocalizationManager::LocalizeString(const std::string& key, const char* first, ...) {
  va_list args;
  va_start(args, first);
  std::string text = LocalizeString(key, args, first);
  va_end(args);
  return text;
}

std::string LocalizationManager::LocalizeString(const std::string& key, va_list args,
                                                const char* first) {
  std::string text = LocalizeString(key);
  // The walk ends at the terminating null pointer, never at the number of
  // placeholders, so a text with more placeholders than arguments reads no
  // argument past the end of the list.
  // Each argument may hold a later placeholder, so the text can grow by a
  // product of the argument sizes; filling stops before it passes the bound.
  int index = 0;
  for (const char* argument = first; argument != nullptr; argument = va_arg(args, const char*)) {
    const std::string placeholder = Placeholder(index);
    const std::string value = argument;
    size_t occurrences = 0;
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + placeholder.size())) {
      ++occurrences;
    }
    if (occurrences > 0 && value.size() > placeholder.size() &&
        (text.size() >= kMaxTextBytes ||
         occurrences > (kMaxTextBytes - text.size()) / (value.size() - placeholder.size()))) {
      break;
    }
    StringUtils::Replace(text, placeholder, value);
    ++index;
  }
  return text;
}

std::string LocalizationManager::getLocalizedString(const std::string& fullKey,
                                                    const std::string& folderPath) {
  if (fullKey.empty() || manager == nullptr) return "";
  BriselUtils::XmlBuilder request("<localize/>");
  request.add("appletID", manager->getAppletID());
  request.add("appletVersion", manager->getAppletVersion());
  request.add("path", folderPath);
  request.add("data", fullKey, request.add("localizeData", ""));
  std::string payload;
  if (!request.text(payload)) return "";

  const std::string answer =
      manager->sendSyncMessageToApplet(kExtensionID, kExtensionVersion, kLocalizeMessage, payload);
  // No answer is the common case of an unknown key; parsing it would only log
  // a parse error for every such key.
  if (answer.empty()) return "";
  BriselUtils::XMLParser reply;
  std::string text;
  if (!reply.initWithXMLString(answer) ||
      !reply.stringValueForXQuery("//localizedData/data", text) || text.size() > kMaxTextBytes) {
    return "";
  }
  return text;
}

std::string LocalizationManager::replacePlaceholderInString(const std::string& text,
                                                            const std::string& value, int index) {
  std::string copy = text;
  StringUtils::Replace(copy, Placeholder(index), value);
  return copy;
}

void LocalizationManager::Reset() {
  cache.clear();
  answers.clear();
}

void LocalizationManager::SetDictionaryFolderPath(const std::string& folder) {
  dictionaryFolder = folder;
}

void LocalizationManager::SetKeyPrefix(const std::string& prefix) { keyPrefix = prefix; }

std::string LocalizationManager::dictionaryFolderPath() {
  std::string path = manager->getResourceDir();
  if (dictionaryFolder.empty()) dictionaryFolder = kDefaultDictionaryFolder;
  BriselUtils::FileUtils::AppendPath(path, dictionaryFolder, nullptr);
  return path;
}

const std::string& LocalizationManager::ensureKeyPrefix() {
  if (keyPrefix.empty()) {
    std::string component;
    BriselUtils::FileUtils::GetFileNameFromPath(manager->getAppletDIR(), component, nullptr);
    keyPrefix = kPrefixHead + StringUtils::Trim(component, "/\\") + "/";
  }
  return keyPrefix;
}
