#include "utils/os_locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using BriselUtils::LocalizationUtils::GetOSLocale;
using BriselUtils::LocalizationUtils::localeForPreferences;
using BriselUtils::LocalizationUtils::OSLocalePreferences;
using BriselUtils::LocalizationUtils::readOSLocalePreferences;

std::string join(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += "[" + text + "]";
  return joined;
}

TEST(LanguageTableTest, HoldsExactlyTheKeysOfEveryLocale) {
  const std::map<std::string, std::vector<std::string>> rows = {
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
  std::map<std::string, std::string> expected;
  for (const auto& row : rows) {
    for (const std::string& key : row.second) expected[key] = row.first;
  }
  ASSERT_EQ(expected.size(), 107u);
  EXPECT_EQ(GetPelmoraLanguageConversionTable(), expected);
}

TEST(LanguageTableTest, IsTheSameObjectOnEveryCall) {
  EXPECT_EQ(&GetPelmoraLanguageConversionTable(), &GetPelmoraLanguageConversionTable());
}

TEST(LanguageTableTest, LeavesOutTheKeysNoRowHas) {
  const std::map<std::string, std::string>& table = GetPelmoraLanguageConversionTable();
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
  for (const char* tag : {"", "e", "x", "xx", "nn", "no", "ar", "he", "ar-SA", "he-IL", "xyz",
                          "n-no", "e-gb", "-de", "\xC3\xA9-fr", "nn-NO-x", "dex"}) {
    std::string out = "kept";
    EXPECT_FALSE(Convert1766ToPelmoraLanguage(tag, out)) << tag;
    EXPECT_EQ(out, "kept") << tag;
  }
}

// A longer language subtag names another language than its first two letters.
TEST(Convert1766ToPelmoraLanguageTest, ThreeLetterLanguagesMatchNoTwoLetterKey) {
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
          auto found = c.environment.find(name);
          return found == c.environment.end() ? nullptr : found->second.c_str();
        });
    EXPECT_EQ(preferences.preferredLanguages, c.languages) << described;
    EXPECT_EQ(preferences.currentLocaleIdentifier, c.currentLocale) << described;
  }
}

TEST(ReadOSLocalePreferencesTest, EmptyLookupGivesNoPreference) {
  const OSLocalePreferences preferences = readOSLocalePreferences(nullptr);
  EXPECT_TRUE(preferences.preferredLanguages.empty());
  EXPECT_TRUE(preferences.currentLocaleIdentifier.empty());
}

// Sets the locale variables of the process for one case and puts the
// caller's values back afterwards.
class GetOSLocaleTest : public testing::Test {
 protected:
  static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = getenv(name);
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
    for (const char* value : c.values) described += std::string(value ? value : "(unset)") + " ";
    std::string out;
    EXPECT_TRUE(GetOSLocale(out)) << described;
    EXPECT_EQ(out, c.locale) << described;
  }
}

}  // namespace
