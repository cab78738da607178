// The product locale the panel shows ("en_US", "fr_CA", ...), chosen from the
// user's preferred languages through a fixed language table.
//
// On Linux the preferences are read from the environment as the desktop
// session sets it:
// - the messages locale is the first non-empty of LC_ALL, LC_MESSAGES, LANG
//   (the POSIX precedence);
// - the preferred languages are the entries of LANGUAGE (colon-separated) in
//   order, followed by the messages locale;
// - each entry loses its codeset and modifier and takes the tag form:
//   "de_DE.UTF-8@euro" gives "de-DE", "fr" stays "fr";
// - an entry that names a territory is followed by its bare language, as
//   gettext falls back from ll_CC to ll: "he_IL" gives "he-IL", "he" (unless
//   "he" is in the list already); an entry equal to the one before is dropped;
// - "C", "POSIX" (also "C.UTF-8") and empty entries state no preference and are
//   left out; a messages locale of exactly "C" or "POSIX" also sets LANGUAGE
//   aside, as gettext does, so the list is then empty and the fallback "en_US"
//   applies ("C.UTF-8" and "C.utf8" do not: LANGUAGE still counts);
// - the current locale's identifier is the messages locale without codeset and
//   modifier, with its underscore: "ar_MA.UTF-8" gives "ar_MA"; empty when
//   there is none or it is "C"/"POSIX".
#ifndef TESSALY_UTILS_OS_LOCALE_H_
#define TESSALY_UTILS_OS_LOCALE_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace BriselUtils {
namespace LocalizationUtils {

// out = the product locale of the user's preferred languages, read from the
// environment (see above). Callers pass out empty. Always true.
bool GetOSLocale(std::string& out);

// What the product locale is chosen from.
struct OSLocalePreferences {
  // Language tags such as "de-DE" or "zh-Hant", most preferred first.
  std::vector<std::string> preferredLanguages;
  // Such as "ar_MA"; empty when the system names none.
  std::string currentLocaleIdentifier;
};

// Looks an environment variable up by name; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The preferences that `lookup` (getenv or a stand-in) describes, by the rules
// above. Unset variables and values that state no preference give an empty
// list and an empty identifier.
OSLocalePreferences readOSLocalePreferences(const EnvironmentLookup& lookup);

// The choice of GetOSLocale over given preferences: the first entry that maps
// sets out; a whole entry "ar" or "he" (any letter case) applies the Arabic or
// Hebrew rule instead; when out is still empty at the end it becomes "en_US".
// Always true.
bool localeForPreferences(const OSLocalePreferences& preferences, std::string& out);

}  // namespace LocalizationUtils
}  // namespace BriselUtils

// True with out = the product locale of the language tag (RFC 1766 form, such
// as "en-GB" or "zh-Hans"), tried as given, cut to 5 characters, lower-cased,
// then as its 2-letter language when the language subtag has exactly two
// letters ("fil-PH" is not Finnish). False with out unchanged when none maps.
bool Convert1766ToPelmoraLanguage(const std::string& tag, std::string& out);

// The language table: key text to product locale, 107 keys, compared exactly.
// Built once on first use and never changed; the same object on every call.
// When memory for it cannot be had, an empty table, and the next call tries
// again.
const std::map<std::string, std::string>& GetPelmoraLanguageConversionTable();

#endif  // TESSALY_UTILS_OS_LOCALE_H_
