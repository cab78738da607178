// Test support: the panel's localization keys as the UI and the dictionaries
// know them, for checking the localized texts and the Init payload.
#ifndef TESSALY_PANEL_LOCALIZATION_TABLE_TEST_SUPPORT_H_
#define TESSALY_PANEL_LOCALIZATION_TABLE_TEST_SUPPORT_H_

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "testing/fake_host.h"
#include "testing/xml_children.h"

namespace paneltest {

inline constexpr const char kKeyPrefix[] = "$$$/XELT/TessalyPanel/";

struct ExpectedLocalization {
  std::string TessalyAppBLMessageProcessor::*member;  // null for map entries
  const char* shortKey;                               // null for members
  const char* resource;
  const char* defaultText;  // null: the key has no default text

  std::string fullKey() const { return kKeyPrefix + std::string(resource); }
  // What the text holds when the dictionaries do not know the resource.
  std::string fallback() const { return defaultText ? defaultText : fullKey(); }
  std::string label() const { return shortKey ? shortKey : resource; }
};

// In lookup order.
inline const std::vector<ExpectedLocalization>& ExpectedLocalizations() {
  static const std::vector<ExpectedLocalization> rows = {
      {&TessalyAppBLMessageProcessor::tabName, nullptr, "TabName", "Tessaly"},
      {&TessalyAppBLMessageProcessor::searchPlaceholder, nullptr, "SearchPlaceholder",
       "Search Tessaly Assets..."},
      {&TessalyAppBLMessageProcessor::searchResultHeader, nullptr, "SearchResultHeader",
       "Results({0})"},
      {&TessalyAppBLMessageProcessor::welcomeHeader, nullptr, "WelcomeHeader", "Welcome!"},
      {&TessalyAppBLMessageProcessor::welcomeText, nullptr, "WelcomeText",
       "Tessaly provides a selection of useful content licensed for paid Orvanta members, "
       "including vector objects, icons, patterns, and placement images."},
      {&TessalyAppBLMessageProcessor::forPlacementWelcomeText, nullptr, "ForPlacementWelcomeText",
       "Perfectly masked and layered KRXs including device, branding, product, and advertising "
       "sets."},
      {&TessalyAppBLMessageProcessor::userInterfacesWelcomeText, nullptr,
       "UserInterfacesWelcomeText",
       "Full kits and individual web assets like charts, navigation, widgets, and buttons."},
      {&TessalyAppBLMessageProcessor::patternsWelcomeText, nullptr, "PatternsWelcomeText",
       "A series of geometric, organic, textured, illustrated, and photographic patterns."},
      {&TessalyAppBLMessageProcessor::iconsWelcomeText, nullptr, "IconsWelcomeText",
       "Scalable symbols ranging from simple glyphs to dimensional icons."},
      {&TessalyAppBLMessageProcessor::brushesWelcomeText, nullptr, "BrushesWelcomeText",
       "Sets of art, natural media, abstract, and textured Pictorn brushes."},
      {&TessalyAppBLMessageProcessor::vectorWelcomeText, nullptr, "VectorWelcomeText",
       "Beautifully drawn and editable vectors."},
      {&TessalyAppBLMessageProcessor::allCategoriesFooterHeaderText, nullptr,
       "AllCategoriesFooterHeaderText", "Want to see more assets?"},
      {&TessalyAppBLMessageProcessor::generalFooterHeaderText, nullptr, "GeneralFooterHeaderText",
       "There are no more assets for this category."},
      {&TessalyAppBLMessageProcessor::footerText, nullptr, "FooterText",
       "You can select categories or click the search icon to browse an incredible selection of "
       "vector, graphics, icons, patterns, UI kits, and more."},
      {&TessalyAppBLMessageProcessor::searchAllTessalyAssets, nullptr, "SearchAllTessalyAssets",
       "Search All Tessaly Assets"},
      {&TessalyAppBLMessageProcessor::downloadText, nullptr, "DOWNLOADText", "DOWNLOAD"},
      {&TessalyAppBLMessageProcessor::reportText, nullptr, "ReportText", "Report"},
      {&TessalyAppBLMessageProcessor::byNameText, nullptr, "FNAME_LNAME", "by {0}"},
      {&TessalyAppBLMessageProcessor::bytesText, nullptr, "BytesText", "{0} bytes"},
      {&TessalyAppBLMessageProcessor::kbText, nullptr, "KBText", "{0}KB"},
      {&TessalyAppBLMessageProcessor::mbText, nullptr, "MBText", "{0}MB"},
      {&TessalyAppBLMessageProcessor::gbText, nullptr, "GBText", "{0}GB"},
      {&TessalyAppBLMessageProcessor::tbText, nullptr, "TBText", "{0}TB"},
      {&TessalyAppBLMessageProcessor::decimalSeparator, nullptr, "DecimalSeperator", "."},
      {&TessalyAppBLMessageProcessor::moodshelfSyncStatusBarMessage, nullptr,
       "MoodshelfSyncStatusBarMessage", "Indexing Orvanta Libraries"},
      {nullptr, "SortMostRelevant", "SortMostRelevant", "Most Relevant"},
      {nullptr, "LoadingErrorDlgTitle", "LoadingErrorDlgTitle", "Unable to load Tessaly"},
      {nullptr, "LoadingErrorDlgDesc", "LoadingErrorDlgDesc",
       "This could be because the service is unavailable or your machine isn't connected to the "
       "internet."},
      {nullptr, "ContactCustomerSupport", "ContactCustomerSupport", "Contact Customer Support"},
      {nullptr, "ReloadTessaly", "ReloadTessaly", "Reload Tessaly"},
      {nullptr, "StatusBarStorageLimit", "StatusBarStorageLimit",
       "You have reached your storage limit"},
      {nullptr, "LearnMore", "LearnMore", "Learn More"},
      {nullptr, "SearchEmptyHeading", "SearchEmptyHeading",
       "Your search {0} did not return any assets."},
      {nullptr, "SearchEmptySubheading", "SearchEmptySubHeading",
       "Please make sure all words are spelled correctly or try different keywords."},
      {nullptr, "LoadingErrorNotification", "LoadingErrorNotification",
       "Tessaly assets are currently unavailable"},
      {nullptr, "SortFeatured", "SortFeatured", "Featured"},
      {nullptr, "SortRecent", "SortRecent", "Recent"},
      {nullptr, "SortDownloaded", "SortDownloaded", "Downloaded"},
      {nullptr, "CategoryAllCategories", "CategoryAll", "All Categories"},
      {nullptr, "CategoryForPlacement", "CategoryPlacement", "For Placement"},
      {nullptr, "CategoryIcons", "CategoryIcons", "Icons"},
      {nullptr, "CategoryPatterns", "CategoryPatterns", "Patterns"},
      {nullptr, "CategoryVectorShapes", "CategoryVectorShapes", "Vector Shapes"},
      {nullptr, "CategoryUserInterfaces", "CategoryUserInterfaces", "User Interfaces"},
      {nullptr, "CategoryBrushes", "CategoryBrushes", "Brushes"},
      {nullptr, "TessalyTabText", "TabName", "Tessaly"},
      {nullptr, "TileNewBadge", "NewText", "NEW"},
      {nullptr, "SortLabel", "SortMenu", "Sort"},
      {nullptr, "CategoryLabel", "CategoryMenu", "Category"},
      {nullptr, "NoPreviewAvailable", "NoPreviewAvalaibleText", "No Preview Available"},
      {nullptr, "NoFilterResultsHeader", "NoFilterResultsHeader",
       "There currently aren't any assets under this category and sort."},
      {nullptr, "NoFilterResultsSubText", "NoFilterResultsSubText",
       "Please choose a different category or sort to find more assets."},
      {nullptr, "DisabledByAdministrator", "DisabledByAdministrator",
       "Tessaly Assets have been disabled for use by your account administrator."},
      {nullptr, "DisabledAccessForTessaly", "DisabledAccessForTessaly",
       "Your account administrator has disabled access to Tessaly Assets. Please contact them to "
       "enable the service."},
      {nullptr, "MoodshelfWelcomeHeader", "MoodshelfWelcomeHeader", "Welcome to Tessaly!"},
      {nullptr, "MoodshelfWelcomeText", "MoodshelfWelcomeText",
       "Save this asset for access across all apps by adding it to a Library."},
      {nullptr, "MoodshelfWelcomeFooter", "MoodshelfWelcomeFooter",
       "This asset will also be added to the \"Tessaly Downloads\" folder in Orvanta Files."},
      {nullptr, "MoodshelfWelcomeFooterOVEPPrivate", "MoodshelfWelcomeFooterOVEPrivate",
       "Adding assets to the \"Tessaly Downloads\" folder is currently supported for \"{0}\" sync "
       "location only. Support for other sync locations coming soon."},
      {nullptr, "PublicCloudName", "PublicCloudName", "Orvanta"},
      {nullptr, "CreateMoodshelf", "CreateMoodshelf", "CREATE LIBRARY"},
      {nullptr, "AddToMoodshelf", "AddToMoodshelf", "ADD TO LIBRARIES"},
      {nullptr, "MoodshelfName", "MoodshelfName", "Library Name..."},
      {nullptr, "PersonalAssets", "PersonalAssets", "ORVANTA"},
      {nullptr, "AddTo", "AddTo", "ADD TO {0}"},
      {nullptr, "ContinueText", "Continue", "Continue"},
      {nullptr, "CancelText", "Cancel", "Cancel"},
      {nullptr, "DefaultLibraryName", "DefaultLibraryName", "My Library"},
      {nullptr, "RetryText", "Retry", "Retry"},
      {nullptr, "LibraryFull", "LibraryFull", "Your selected library is full"},
      {nullptr, "LibraryAdditionFailed", "LibraryAdditionFailed",
       "Unable to add asset to this library"},
      {nullptr, "LibraryGenericError", "LibraryGenericError",
       "Orvanta Libraries is currently unavailable"},
      {nullptr, "TurnSyncOnHeader", "ResumeSyncDlgTitle", "Before we download your asset"},
      {nullptr, "TurnSyncOnHeaderDesc", "StartSyncDlgDesc",
       "File sync is currently off. You must turn file sync on to download your asset to this "
       "computer."},
      {nullptr, "StartFileSyncText", "StartFileSync", "Turn File Sync On"},
      {nullptr, "ResumeSyncHeaderDesc", "ResumeSyncDlgDesc",
       "File sync is currently paused. You must turn file sync on to download your asset to this "
       "computer."},
      {nullptr, "ResumeFileSyncText", "ResumeFileSync", "Resume file sync"},
      {nullptr, "NoAssetDownloadedHeader", "DTA_Title", "Downloading Tessaly Assets"},
      {nullptr, "NoAssetDownloadedHeaderText", "DTA_Desc",
       "Assets are synced to the \"Tessaly Downloads\" folder in your Orvanta Files folder."},
      {nullptr, "FreeUserHeader", "PremiumFeatureDlgTitle", "Tessaly Assets are a premium feature"},
      {nullptr, "FreeUserHeaderText", "PremiumFeatureDlgDesc",
       "Orvanta Tessaly is only available to Orvanta Complete and Single App members."},
      {nullptr, "UpgradeNow", "UpgradeNow", "Upgrade Now"},
      {nullptr, "DownloadLimitDlgTitle", "DownloadLimitDlgTitle",
       "You have reached your plan's download limit"},
      {nullptr, "OkGotIt", "OkGotIt", "OK, Got It"},
      {nullptr, "OutOfStorageTitle", "OutOfStorageTitle", "You are out of storage"},
      {nullptr, "OutOfStorageDesc", "OutOfStorageDesc",
       "To continue downloading assets, permanently delete files from your files archive."},
      {nullptr, "ViewArchivedFiles", "ViewArchivedFiles", "View Archived Files"},
      {nullptr, "TessalyPanelNavBarSeperator", "TessalyPanelNavBarSeperator", "/"},
      {nullptr, "CloudErrorTitle", "CloudErrorTitle", nullptr},
      {nullptr, "CloudErrorDesc", "CloudErrorDesc", nullptr},
      {nullptr, "ReloadCloud", "CloudErrorReload", nullptr},
  };
  return rows;
}

inline const ExpectedLocalization& ExpectedFor(std::string TessalyAppBLMessageProcessor::*member) {
  const auto& rows = ExpectedLocalizations();
  return *std::find_if(rows.begin(), rows.end(),
                       [member](const ExpectedLocalization& row) { return row.member == member; });
}

// A translation full of markup, so that a payload carrying it unescaped shows.
inline std::string Translated(const std::string& fullKey) {
  return "<b>" + fullKey + "</b> & \"more\"";
}

// Makes the host's localization extension answer every key with Translated()
// and keeps the full keys it was asked for in `asked`.
inline void AnswerLocalizationRequests(testhost::FakeHost& host, std::vector<std::string>* asked) {
  host.answerWith("LocManager_CoreExt", "LocalizeData", [asked](const testhost::HostMessage& m) {
    const std::string key = testhost::ValueAt(m.xmlData, "/localize/localizeData/data");
    if (asked) asked->push_back(key);
    std::string answer;
    TessalyUtils::BuildRequestXml("<localizedData/>", {{"data", Translated(key)}}, answer);
    return std::optional<std::string>(answer);
  });
}

}  // namespace paneltest

#endif  // TESSALY_PANEL_LOCALIZATION_TABLE_TEST_SUPPORT_H_
