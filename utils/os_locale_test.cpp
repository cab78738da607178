/*
 * Checks the locale choice from its smallest step to the whole: the language table first, then tag
 * conversion, the walk over a preference list, the reading of the locale variables, and last the
 * complete path through GetOSLocale. Most tests run a loop over rows of input and expected result
 * and print the input on failure, so one bad row is named without hiding the rest. The reading
 * rules are tested through a map-backed lookup that leaves the process environment alone. The
 * closing fixture does change that environment, so it saves the variables before the test and
 * restores them after it.
 */
#include "utils/os_locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "utils/string_utils.h"

namespace {

using BriselUtils::LocalizationUtils::GetOSLocale;
using BriselUtils::LocalizationUtils::localeForPreferences;
using BriselUtils::LocalizationUtils::OSLocalePreferences;
using BriselUtils::LocalizationUtils::readOSLocalePreferences;

// The brackets keep entry borders visible in a failure message: {"de", "en"} gives "[de][en]", and
// an empty list gives an empty text.
std::string join(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += "[" + text + "]";
  return joined;
}

// The table is data of the code's own; these are the rules every row keeps,
// so that a slip in one key or locale shows without a second copy of it.
TEST(LanguageTableTest, EveryLocaleIsFoundByItsWrittenFormsAndLanguage) {
  const std::map<std::string, std::string>& table = GetPelmoraLanguageConversionTable();
  // The count also catches a key written in two rows: emplace keeps the first and drops the
  // second, so the table would come out smaller than its rows.
  ASSERT_EQ(table.size(), 107u);
  // The locales that share their language with a first one and are found
  // only by their own forms.
  const std::set<std::string> secondary = {"en_GB", "es_LA", "es_NA", "fr_CA", "zh_TW"};
  std::set<std::string> locales;
  for (const auto& [key, locale] : table) locales.insert(locale);
  for (const std::string& locale : locales) {
    // Fatal on purpose: the code below writes to index 2 and takes the first two letters, which is
    // meaningful only for the shape "ll_CC".
    ASSERT_TRUE(std::regex_match(locale, std::regex("[a-z]{2}_[A-Z]{2}"))) << locale;
    std::string lower = StringUtils::ToLower(locale);
    std::string hyphen = lower;
    hyphen[2] = '-';
    // For "de_DE" the forms are "de_DE", "de_de" and "de-de". The mixed form "de-DE" is no key;
    // conversion reaches it by lower-casing.
    for (const std::string& form : {locale, lower, hyphen}) {
      EXPECT_EQ(table.count(form) ? table.at(form) : "<none>", locale) << form;
    }
    const std::string language = locale.substr(0, 2);
    // The bare language of a secondary locale belongs to another row: "en" leads to en_US, so
    // en_GB must not be expected there.
    if (secondary.count(locale) == 0) {
      EXPECT_EQ(table.count(language) ? table.at(language) : "<none>", locale) << language;
    }
  }
  EXPECT_EQ(locales.size(), 27u);
  // Every other key is one of the Chinese script and region names.
  const std::map<std::string, std::string> chinese = {
      {"zh-Hans", "zh_CN"}, {"zh-Hant", "zh_TW"}, {"zh-hk", "zh_TW"}, {"zh_HK", "zh_TW"}};
  // The opposite direction to the loop above: that one shows that the needed keys exist, this one
  // that no unexplained key has been added.
  for (const auto& [key, locale] : table) {
    const std::string lower = StringUtils::ToLower(locale);
    std::string hyphen = lower;
    hyphen[2] = '-';
    const bool ownForm = key == locale || key == lower || key == hyphen ||
                         (key == locale.substr(0, 2) && secondary.count(locale) == 0);
    if (!ownForm) {
      EXPECT_EQ(chinese.count(key) ? chinese.at(key) : "<not a known key>", locale) << key;
    }
  }
}

// Compares addresses, not contents: a rebuilt but equal table would fail, and references held by
// callers rely on there being one object.
TEST(LanguageTableTest, IsTheSameObjectOnEveryCall) {
  EXPECT_EQ(&GetPelmoraLanguageConversionTable(), &GetPelmoraLanguageConversionTable());
}

TEST(LanguageTableTest, LeavesOutTheKeysNoRowHas) {
  const std::map<std::string, std::string>& table = GetPelmoraLanguageConversionTable();
  // Keys compare exactly, so "en-GB" is absent although its lower-case form is present. "ar" and
  // "he" are absent because localeForPreferences handles them itself, and en_AE, en_IL and fr_MA
  // are only results of those rules.
  for (const char* key : {"en-GB", "EN", "zh_hk", "pt-pt", "nn", "no", "ar", "he", "fr-CA",
                          "zh-hant", "zh-hans", "en_AE", "en_IL", "fr_MA", ""}) {
    EXPECT_EQ(table.count(key), 0u) << key;
  }
}

TEST(Convert1766ToPelmoraLanguageTest, MapsThroughEachLookupStep) {
  struct Case {
    const char* tag;
    const char* locale;
  };
  // The steps run in a fixed order and the first hit wins. "zh_HK-x" is cut to "zh_HK" and hits
  // before any lower-casing. "en-GB-oxendict" is cut to "en-GB", misses, and hits as "en-gb".
  // "en-AU" misses in every longer form and ends at "en", which gives en_US.
  const std::vector<Case> cases = {
      // The tag itself, in each written form of a locale.
      {"de", "de_DE"},
      {"de-de", "de_DE"},
      {"de_DE", "de_DE"},
      {"de_de", "de_DE"},
      {"zh-Hant", "zh_TW"},
      {"zh-Hans", "zh_CN"},
      {"zh_HK", "zh_TW"},
      {"es_LA", "es_LA"},
      {"es-la", "es_LA"},
      {"es_NA", "es_NA"},
      {"fr_CA", "fr_CA"},
      // Cut to five characters, before and after lower-casing.
      {"zh_TWx", "zh_TW"},
      {"zh_HK-x", "zh_TW"},
      {"en-us-posix", "en_US"},
      {"en-GB-oxendict", "en_GB"},
      {"FR-CA-x", "fr_CA"},
      // Lower-cased.
      {"en-GB", "en_GB"},
      {"EN-GB", "en_GB"},
      {"DE", "de_DE"},
      {"fr-CA", "fr_CA"},
      {"zh-HK", "zh_TW"},
      {"zh-TW", "zh_TW"},
      {"Nb_No", "nb_NO"},
      // The two-letter language.
      {"pt-PT", "pt_BR"},
      {"es-MX", "es_ES"},
      {"zh-Hant-TW", "zh_CN"},
      {"zh-Hans-CN", "zh_CN"},
      {"ZH-HANT", "zh_CN"},
      {"zh_hk", "zh_CN"},
      {"en-AU", "en_US"},
      {"sv-FI", "sv_SE"},
      {"JA-JP-u-ca-japanese", "ja_JP"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(Convert1766ToPelmoraLanguage(c.tag, out)) << c.tag;
    EXPECT_EQ(out, c.locale) << c.tag;
  }
}

TEST(Convert1766ToPelmoraLanguageTest, MissLeavesOutUnchanged) {
  // The misses leave at different points. "" and "e" are too short for a third character to be
  // read. "n-no" and "dex" have no separator in third place. "nn-NO-x" goes all the way, through
  // "nn-NO" and "nn-no" to "nn", which is no key.
  for (const char* tag : {"", "e", "x", "xx", "nn", "no", "ar", "he", "ar-SA", "he-IL", "xyz",
                          "n-no", "e-gb", "-de", "\xC3\xA9-fr", "nn-NO-x", "dex"}) {
    // A non-empty start value shows that a failed lookup writes nothing; localeForPreferences
    // relies on this when it tries entry after entry with the same out.
    std::string out = "kept";
    EXPECT_FALSE(Convert1766ToPelmoraLanguage(tag, out)) << tag;
    EXPECT_EQ(out, "kept") << tag;
  }
}

// A longer language subtag names another language than its first two letters.
TEST(Convert1766ToPelmoraLanguageTest, ThreeLetterLanguagesMatchNoTwoLetterKey) {
  // "fil-PH" is cut to "fil-P" and lower-cased to "fil-p"; its third character is "l", no
  // separator, so the conversion stops. Without that test the first two letters "fi" would give
  // fi_FI, and "deu-DE" would give de_DE.
  for (const char* tag : {"fil_PH", "fil-PH", "kok_IN", "kok-IN", "fil", "kok", "deu-DE", "ast",
                          "jav_ID", "FIL-PH", "zhx-TW"}) {
    std::string out = "kept";
    EXPECT_FALSE(Convert1766ToPelmoraLanguage(tag, out)) << tag;
    EXPECT_EQ(out, "kept") << tag;
  }
}

TEST(LocaleForPreferencesTest, ChoosesTheFirstEntryThatMaps) {
  struct Case {
    std::vector<std::string> languages;
    const char* currentLocale;
    const char* locale;
  };
  // The current locale matters only once an "ar" entry is reached: {"nn", "no"} with current
  // "de_DE" still ends at en_US. "ar-MA" is not the whole entry "ar" and has no key in any form,
  // so the walk moves on to "fr".
  const std::vector<Case> cases = {
      {{"de", "en"}, "", "de_DE"},
      {{"xx", "nn", "fr-CA", "de"}, "", "fr_CA"},
      {{"en-GB"}, "", "en_GB"},
      {{"nn"}, "", "en_US"},
      {{"no"}, "", "en_US"},
      {{"nn", "no"}, "de_DE", "en_US"},
      {{}, "", "en_US"},
      {{}, "ar_MA", "en_US"},
      // The Arabic rule looks at the current locale, and stops the walk.
      {{"ar"}, "ar_MA", "fr_MA"},
      {{"ar"}, "ar_DZ", "fr_MA"},
      {{"ar"}, "ar_TN", "fr_MA"},
      {{"ar"}, "AR_tn", "fr_MA"},
      {{"ar"}, "ar_dz", "fr_MA"},
      {{"ar"}, "ar_EG", "en_AE"},
      {{"ar"}, "ar_MA_x", "en_AE"},
      {{"ar"}, "ar", "en_AE"},
      {{"ar"}, "", "en_AE"},
      {{"AR"}, "ar_MA", "fr_MA"},
      {{"xx", "ar", "de"}, "ar_EG", "en_AE"},
      {{"de", "ar"}, "ar_MA", "de_DE"},
      // Only the whole entries "ar" and "he" take the special rules.
      {{"ar-SA"}, "ar_MA", "en_US"},
      {{"ar-MA", "fr"}, "ar_MA", "fr_FR"},
      {{"he-IL"}, "", "en_US"},
      {{"xx", "he", "fr"}, "", "en_IL"},
      {{"HE"}, "", "en_IL"},
      {{"He", "ar"}, "ar_MA", "en_IL"},
      // A three-letter language falls through to the next entry.
      {{"fil-PH", "fil", "de"}, "", "de_DE"},
      {{"kok-IN", "kok"}, "", "en_US"},
  };
  for (const Case& c : cases) {
    OSLocalePreferences preferences{c.languages, c.currentLocale};
    // Must start empty for each row: the fallback en_US is set only when out is still empty, so a
    // value left from the row before would pass for the answer.
    std::string out;
    EXPECT_TRUE(localeForPreferences(preferences, out)) << join(c.languages);
    EXPECT_EQ(out, c.locale) << join(c.languages) << " current " << c.currentLocale;
  }
}

TEST(ReadOSLocalePreferencesTest, ReadsTheLocaleVariables) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::vector<std::string> languages;
    const char* currentLocale;
  };
  // Only neighbouring repeats of an entry are dropped, while an added bare language is left out if
  // listed anywhere before. LANGUAGE "fr_CA:fr:en" with LANG "fr_CA.UTF-8" gives "fr-CA" and its
  // "fr", drops the stated "fr", adds "en", then "fr-CA" again because "en" precedes it, but no
  // second "fr".
  const std::vector<Case> cases = {
      {{}, {}, ""},
      {{{"LANG", "de_DE.UTF-8@euro"}}, {"de-DE", "de"}, "de_DE"},
      {{{"LANG", "de_DE@euro"}}, {"de-DE", "de"}, "de_DE"},
      {{{"LANG", "sr_RS@latin"}}, {"sr-RS", "sr"}, "sr_RS"},
      {{{"LANG", "fr"}}, {"fr"}, "fr"},
      {{{"LANGUAGE", "fr_CA:fr:en"}, {"LANG", "fr_CA.UTF-8"}},
       {"fr-CA", "fr", "en", "fr-CA"},
       "fr_CA"},
      {{{"LANGUAGE", "zh_TW"}}, {"zh-TW", "zh"}, ""},
      // Each ll_CC entry is followed by its ll, as gettext tries it next.
      {{{"LANG", "he_IL.UTF-8"}}, {"he-IL", "he"}, "he_IL"},
      {{{"LANG", "ar_EG.UTF-8"}}, {"ar-EG", "ar"}, "ar_EG"},
      {{{"LANGUAGE", "he_IL:fr:he"}, {"LANG", "fr_FR.UTF-8"}},
       {"he-IL", "he", "fr", "he", "fr-FR"},
       "fr_FR"},
      {{{"LANGUAGE", "zh_TW:zh"}, {"LANG", "zh_TW.UTF-8"}}, {"zh-TW", "zh", "zh-TW"}, "zh_TW"},
      {{{"LANGUAGE", "::de::C:POSIX:en.UTF-8:"}}, {"de", "en"}, ""},
      {{{"LANGUAGE", ""}, {"LANG", "it_IT.UTF-8"}}, {"it-IT", "it"}, "it_IT"},
      // LC_ALL before LC_MESSAGES before LANG; an empty one counts as unset.
      {{{"LC_ALL", "sv_SE.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "fr_FR"}},
       {"sv-SE", "sv"},
       "sv_SE"},
      {{{"LC_MESSAGES", "de_DE"}, {"LANG", "fr_FR"}}, {"de-DE", "de"}, "de_DE"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "pl_PL.UTF-8"}}, {"pl-PL", "pl"}, "pl_PL"},
      // Other categories say nothing about the language.
      {{{"LC_CTYPE", "de_DE.UTF-8"}, {"LC_TIME", "fr_FR"}}, {}, ""},
      // "C" and "POSIX" state no preference, and set LANGUAGE aside.
      {{{"LANG", "C"}}, {}, ""},
      {{{"LANG", "POSIX"}}, {}, ""},
      {{{"LANG", "C.UTF-8"}}, {}, ""},
      {{{"LANGUAGE", "de:en"}, {"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, {}, ""},
      {{{"LANGUAGE", "de:en"}, {"LC_MESSAGES", "POSIX"}}, {}, ""},
      // "C.UTF-8" states no preference of its own but leaves LANGUAGE in force.
      {{{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, {"de"}, ""},
      {{{"LANGUAGE", "de_AT:en"}, {"LC_ALL", "C.utf8"}}, {"de-AT", "de", "en"}, ""},
      {{{"LANG", ".UTF-8"}}, {}, ""},
      {{{"LANGUAGE", "de"}, {"LANG", ".UTF-8"}}, {"de"}, ""},
      {{{"LANGUAGE", "ar"}, {"LANG", "ar_MA.UTF-8"}}, {"ar", "ar-MA"}, "ar_MA"},
  };
  for (const Case& c : cases) {
    std::string described;
    for (const auto& variable : c.environment) {
      described += variable.first + "=" + variable.second + " ";
    }
    const OSLocalePreferences preferences =
        readOSLocalePreferences([&c](const char* name) -> const char* {
          // The returned pointer refers to text inside the row's map, which outlives the call. A
          // missing name gives null (unset), while a stored "" stands for a variable that is set
          // but empty.
          auto found = c.environment.find(name);
          return found == c.environment.end() ? nullptr : found->second.c_str();
        });
    // Vector equality checks order and repeats too, and both matter to the later choice.
    EXPECT_EQ(preferences.preferredLanguages, c.languages) << described;
    EXPECT_EQ(preferences.currentLocaleIdentifier, c.currentLocale) << described;
  }
}

TEST(ReadOSLocalePreferencesTest, EmptyLookupGivesNoPreference) {
  // nullptr makes an empty std::function, and calling one throws. The reader tests it before each
  // call and treats every variable as unset.
  const OSLocalePreferences preferences = readOSLocalePreferences(nullptr);
  EXPECT_TRUE(preferences.preferredLanguages.empty());
  EXPECT_TRUE(preferences.currentLocaleIdentifier.empty());
}

// Sets the locale variables of the process for one case and puts the
// caller's values back afterwards.
class GetOSLocaleTest : public testing::Test {
 protected:
  // The order is shared by index with mSaved and with the value rows of the test below; a change
  // here must be made in those rows too.
  static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = getenv(name);
      // Copied at once, because the text getenv points to may change with a later setenv. nullopt
      // keeps "unset" apart from "set to empty", so that each is restored as it was.
      mSaved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < mSaved.size(); ++i) {
      if (mSaved[i]) {
        setenv(kVariables[i], mSaved[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
  }
  // Each variable of `values` that is null is unset.
  void setEnvironment(const std::vector<const char*>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i]) {
        setenv(kVariables[i], values[i], 1);
      } else {
        // Unsetting is as necessary as setting: an LC_ALL left by an earlier row would outrank the
        // LANG of this one.
        unsetenv(kVariables[i]);
      }
    }
  }

  std::vector<std::optional<std::string>> mSaved;
};

TEST_F(GetOSLocaleTest, ReadsTheProcessEnvironment) {
  struct Case {
    std::vector<const char*> values;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    const char* locale;
  };
  // In the row "nn:fr_CA" with LANG "de_DE.UTF-8" the list is nn, fr-CA, fr, de-DE, de; "nn"
  // misses and "fr-CA" gives fr_CA. With LC_ALL "C" the list is empty despite LANGUAGE "de", so
  // en_US results.
  const std::vector<Case> cases = {
      {{nullptr, nullptr, nullptr, nullptr}, "en_US"},
      {{nullptr, nullptr, nullptr, "de_DE.UTF-8"}, "de_DE"},
      {{"nn:fr_CA", nullptr, nullptr, "de_DE.UTF-8"}, "fr_CA"},
      {{"nn", nullptr, nullptr, "nb_NO.UTF-8"}, "nb_NO"},
      {{"zh_TW:zh", nullptr, nullptr, "zh_TW.UTF-8"}, "zh_TW"},
      {{nullptr, "ja_JP.UTF-8", "de_DE", "fr_FR"}, "ja_JP"},
      {{"ar:fr", nullptr, nullptr, "ar_TN.UTF-8"}, "fr_MA"},
      {{"ar", nullptr, "ar_EG.UTF-8", nullptr}, "en_AE"},
      {{"he:fr", nullptr, nullptr, "he_IL.UTF-8"}, "en_IL"},
      {{"de", "C", nullptr, "de_DE.UTF-8"}, "en_US"},
      {{nullptr, nullptr, nullptr, "C.UTF-8"}, "en_US"},
      {{"de", nullptr, nullptr, "C.UTF-8"}, "de_DE"},
      {{"de", nullptr, nullptr, "C.utf8"}, "de_DE"},
      // The bare language of ll_CC reaches the Hebrew and Arabic rules.
      {{nullptr, nullptr, nullptr, "he_IL.UTF-8"}, "en_IL"},
      {{nullptr, nullptr, nullptr, "ar_EG.UTF-8"}, "en_AE"},
      {{nullptr, nullptr, nullptr, "ar_MA.UTF-8"}, "fr_MA"},
      {{nullptr, nullptr, nullptr, "fil_PH.UTF-8"}, "en_US"},
      {{"kok_IN:fr", nullptr, nullptr, "kok_IN.UTF-8"}, "fr_FR"},
  };
  for (const Case& c : cases) {
    setEnvironment(c.values);
    std::string described;
    // The null check is required, since building a std::string from a null pointer is undefined.
    for (const char* value : c.values) described += std::string(value ? value : "(unset)") + " ";
    std::string out;
    EXPECT_TRUE(GetOSLocale(out)) << described;
    EXPECT_EQ(out, c.locale) << described;
  }
}

}  // namespace
