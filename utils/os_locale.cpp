#include "utils/os_locale.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "utils/no_throw.h"
#include "utils/string_utils.h"

namespace BriselUtils {
namespace LocalizationUtils {
namespace {

// A POSIX locale name is language[_territory][.codeset][@modifier]; the
// choice of a product locale depends only on language and territory.
std::string withoutCodesetAndModifier(const std::string& name) {
  return name.substr(0, name.find_first_of(".@"));
}

bool isPortableLocale(const std::string& bareName) {
  return bareName == "C" || bareName == "POSIX";
}

bool statesNoPreference(const std::string& bareName) {
  return bareName.empty() || isPortableLocale(bareName);
}

std::string languageTag(const std::string& localeName) {
  std::string tag = withoutCodesetAndModifier(localeName);
  if (statesNoPreference(tag)) return std::string();
  StringUtils::Replace(tag, "_", "-");
  return tag;
}

// The language of a tag that names a territory too ("he" of "he-IL"); empty
// for a tag that is a bare language already.
std::string bareLanguage(const std::string& tag) {
  const size_t dash = tag.find('-');
  return dash == std::string::npos || dash == 0 ? std::string() : tag.substr(0, dash);
}

// Empty values count as unset, as POSIX asks of the locale variables.
std::string variable(const EnvironmentLookup& lookup, const char* name) {
  const char* value = lookup ? lookup(name) : nullptr;
  return value != nullptr ? std::string(value) : std::string();
}

std::string messagesLocale(const EnvironmentLookup& lookup) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = variable(lookup, name);
    if (!value.empty()) return value;
  }
  return std::string();
}

void applyArabicRule(const std::string& currentLocaleIdentifier, std::string& out) {
  const std::string identifier = StringUtils::ToLower(currentLocaleIdentifier);
  const bool maghreb = identifier == "ar_dz" || identifier == "ar_tn" || identifier == "ar_ma";
  out = maghreb ? "fr_MA" : "en_AE";
}

}  // namespace

OSLocalePreferences readOSLocalePreferences(const EnvironmentLookup& lookup) {
  OSLocalePreferences preferences;
  const std::string messages = messagesLocale(lookup);
  const std::string bareMessages = withoutCodesetAndModifier(messages);
  // Only the exact names "C" and "POSIX" ask for untranslated text and make
  // gettext ignore LANGUAGE; "C.UTF-8" does not, and the panel agrees with the
  // rest of the desktop.
  if (isPortableLocale(messages)) return preferences;

  std::vector<std::string> entries;
  StringUtils::SplitStrings(entries, variable(lookup, "LANGUAGE"), ":");
  entries.push_back(messages);
  std::vector<std::string>& languages = preferences.preferredLanguages;
  // What the list holds so far, so that asking costs the same however long
  // LANGUAGE is; searching the list itself made the reading quadratic in it.
  std::unordered_set<std::string> listed;
  for (const std::string& entry : entries) {
    std::string tag = languageTag(entry);
    if (tag.empty() || (!languages.empty() && languages.back() == tag)) continue;
    // gettext falls back from ll_CC to ll before it tries the next entry.
    std::string language = bareLanguage(tag);
    listed.insert(tag);
    languages.push_back(std::move(tag));
    if (!language.empty() && listed.insert(language).second) {
      languages.push_back(std::move(language));
    }
  }
  if (!isPortableLocale(bareMessages)) preferences.currentLocaleIdentifier = bareMessages;
  return preferences;
}

bool localeForPreferences(const OSLocalePreferences& preferences, std::string& out) {
  for (const std::string& entry : preferences.preferredLanguages) {
    const std::string lowered = StringUtils::ToLower(entry);
    if (lowered == "ar") {
      applyArabicRule(preferences.currentLocaleIdentifier, out);
      break;
    }
    if (lowered == "he") {
      out = "en_IL";
      break;
    }
    if (Convert1766ToPelmoraLanguage(entry, out)) break;
  }
  if (out.empty()) out = "en_US";
  return true;
}

bool GetOSLocale(std::string& out) {
  // Without memory for the preferences, the fallback is still an answer.
  const bool chosen =
      noThrow(false, [&] { return localeForPreferences(readOSLocalePreferences(getenv), out); });
  if (!chosen) out = "en_US";
  return true;
}

}  // namespace LocalizationUtils
}  // namespace BriselUtils

namespace {

bool lookUp(const std::string& key, std::string& out) {
  const std::map<std::string, std::string>& table = GetPelmoraLanguageConversionTable();
  auto found = table.find(key);
  if (found == table.end()) return false;
  out = found->second;
  return true;
}

std::map<std::string, std::string> buildConversionTable() {
  struct Row {
    const char* locale;
    std::vector<const char*> keys;
  };
  const Row rows[] = {
      {"cs_CZ", {"cs", "cs-cz", "cs_CZ", "cs_cz"}},
      {"da_DK", {"da", "da-dk", "da_DK", "da_dk"}},
      {"de_DE", {"de", "de-de", "de_DE", "de_de"}},
      {"el_GR", {"el", "el-gr", "el_GR", "el_gr"}},
      {"en_US", {"en", "en-us", "en_US", "en_us"}},
      {"en_GB", {"en-gb", "en_GB", "en_gb"}},
      {"es_ES", {"es", "es-es", "es_ES", "es_es"}},
      {"es_LA", {"es-la", "es_LA", "es_la"}},
      {"es_NA", {"es-na", "es_NA", "es_na"}},
      {"fi_FI", {"fi", "fi-fi", "fi_FI", "fi_fi"}},
      {"fr_FR", {"fr", "fr-fr", "fr_FR", "fr_fr"}},
      {"fr_CA", {"fr-ca", "fr_CA", "fr_ca"}},
      {"hu_HU", {"hu", "hu-hu", "hu_HU", "hu_hu"}},
      {"it_IT", {"it", "it-it", "it_IT", "it_it"}},
      {"ja_JP", {"ja", "ja-jp", "ja_JP", "ja_jp"}},
      {"ko_KR", {"ko", "ko-kr", "ko_KR", "ko_kr"}},
      {"nb_NO", {"nb", "nb-no", "nb_NO", "nb_no"}},
      {"nl_NL", {"nl", "nl-nl", "nl_NL", "nl_nl"}},
      {"pl_PL", {"pl", "pl-pl", "pl_PL", "pl_pl"}},
      {"pt_BR", {"pt", "pt-br", "pt_BR", "pt_br"}},
      {"ro_RO", {"ro", "ro-ro", "ro_RO", "ro_ro"}},
      {"ru_RU", {"ru", "ru-ru", "ru_RU", "ru_ru"}},
      {"sv_SE", {"sv", "sv-se", "sv_SE", "sv_se"}},
      {"tr_TR", {"tr", "tr-tr", "tr_TR", "tr_tr"}},
      {"uk_UA", {"uk", "uk-ua", "uk_UA", "uk_ua"}},
      {"zh_CN", {"zh", "zh-cn", "zh_CN", "zh_cn", "zh-Hans"}},
      {"zh_TW", {"zh-hk", "zh_HK", "zh-Hant", "zh-tw", "zh_TW", "zh_tw"}},
  };
  std::map<std::string, std::string> table;
  for (const Row& row : rows) {
    for (const char* key : row.keys) table.emplace(key, row.locale);
  }
  return table;
}

}  // namespace

namespace {
bool convertTag(const std::string& tag, std::string& out);
}  // namespace

const std::map<std::string, std::string>& GetPelmoraLanguageConversionTable() {
  // Without memory for the table no key maps; the next call builds it again.
  static const std::map<std::string, std::string> kNoTable;
  return *BriselUtils::noThrow(&kNoTable, [] {
    // Filled inside the one-time initialisation of the static, so that no
    // lookup can ever see a half-built table.
    static const std::map<std::string, std::string> kTable = buildConversionTable();
    return &kTable;
  });
}

bool Convert1766ToPelmoraLanguage(const std::string& tag, std::string& out) {
  return BriselUtils::noThrow(false, [&] { return convertTag(tag, out); });
}

namespace {

bool convertTag(const std::string& tag, std::string& out) {
  std::string key = tag;
  if (lookUp(key, out)) return true;
  if (key.size() >= 6) {
    key.resize(5);
    if (lookUp(key, out)) return true;
  }
  key = StringUtils::ToLower(key);
  if (lookUp(key, out)) return true;
  // Only a two-letter language subtag may stand for its language: "fil" and
  // "kok" are languages of their own, not Finnish and Korean.
  if (key.size() < 3 || (key[2] != '-' && key[2] != '_')) return false;
  key.resize(2);
  return lookUp(key, out);
}

}  // namespace
