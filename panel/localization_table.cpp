#include "panel/localization_table.h"

#include <iterator>
#include <string>
#include <utility>

#include "panel/panel_log.h"
#include "panel/tessaly_app_bl_message_processor.h"

namespace {

using Processor = TessalyAppBLMessageProcessor;
using TessalyUtils::LocalizationRow;

// In lookup order. The resource names are the dictionaries' own, spelling
// slips ("Seperator", "Avalaible") included; the UI knows the short keys.
const LocalizationRow kLocalizationRows[] = {
    {&Processor::tabName, nullptr, "TabName", "Tessaly"},
    {&Processor::searchPlaceholder, nullptr, "SearchPlaceholder", "Search Tessaly Assets..."},
    {&Processor::searchResultHeader, nullptr, "SearchResultHeader", "Results({0})"},
    {&Processor::welcomeHeader, nullptr, "WelcomeHeader", "Welcome!"},
    {&Processor::welcomeText, nullptr, "WelcomeText",
     "Tessaly provides a selection of useful content licensed for paid Orvanta members, "
     "including vector objects, icons, patterns, and placement images."},
    {&Processor::forPlacementWelcomeText, nullptr, "ForPlacementWelcomeText",
     "Perfectly masked and layered KRXs including device, branding, product, and advertising "
     "sets."},
    {&Processor::userInterfacesWelcomeText, nullptr, "UserInterfacesWelcomeText",
     "Full kits and individual web assets like charts, navigation, widgets, and buttons."},
    {&Processor::patternsWelcomeText, nullptr, "PatternsWelcomeText",
     "A series of geometric, organic, textured, illustrated, and photographic patterns."},
    {&Processor::iconsWelcomeText, nullptr, "IconsWelcomeText",
     "Scalable symbols ranging from simple glyphs to dimensional icons."},
    {&Processor::brushesWelcomeText, nullptr, "BrushesWelcomeText",
     "Sets of art, natural media, abstract, and textured Pictorn brushes."},
    {&Processor::vectorWelcomeText, nullptr, "VectorWelcomeText",
     "Beautifully drawn and editable vectors."},
    {&Processor::allCategoriesFooterHeaderText, nullptr, "AllCategoriesFooterHeaderText",
     "Want to see more assets?"},
    {&Processor::generalFooterHeaderText, nullptr, "GeneralFooterHeaderText",
     "There are no more assets for this category."},
    {&Processor::footerText, nullptr, "FooterText",
     "You can select categories or click the search icon to browse an incredible selection of "
     "vector, graphics, icons, patterns, UI kits, and more."},
    {&Processor::searchAllTessalyAssets, nullptr, "SearchAllTessalyAssets",
     "Search All Tessaly Assets"},
    {&Processor::downloadText, nullptr, "DOWNLOADText", "DOWNLOAD"},
    {&Processor::reportText, nullptr, "ReportText", "Report"},
    {&Processor::byNameText, nullptr, "FNAME_LNAME", "by {0}"},
    {&Processor::bytesText, nullptr, "BytesText", "{0} bytes"},
    {&Processor::kbText, nullptr, "KBText", "{0}KB"},
    {&Processor::mbText, nullptr, "MBText", "{0}MB"},
    {&Processor::gbText, nullptr, "GBText", "{0}GB"},
    {&Processor::tbText, nullptr, "TBText", "{0}TB"},
    {&Processor::decimalSeparator, nullptr, "DecimalSeperator", "."},
    {&Processor::moodshelfSyncStatusBarMessage, nullptr, "MoodshelfSyncStatusBarMessage",
     "Indexing Orvanta Libraries"},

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

}  // namespace

namespace TessalyUtils {

RowTable<LocalizationRow> localizationRows() {
  return {std::begin(kLocalizationRows), std::end(kLocalizationRows)};
}

std::string localizationKey(const LocalizationRow& row) {
  std::string key = std::string(kLocalizationKeyPrefix) + row.resource;
  if (row.defaultText != nullptr) key.append("=").append(row.defaultText);
  return key;
}

std::string getLocalizedData(const std::string& key) {
  return TessalyAppBLMessageProcessor::GetInstance()->localizationManager.LocalizeString(key);
}

}  // namespace TessalyUtils

void TessalyAppBLMessageProcessor::initLocalization() {
  PanelLog(10, "Inside initLocalization");
  for (const TessalyUtils::LocalizationRow& row : TessalyUtils::localizationRows()) {
    std::string text = TessalyUtils::getLocalizedData(TessalyUtils::localizationKey(row));
    if (row.member != nullptr) {
      this->*row.member = std::move(text);
    } else {
      localizedStrings[row.shortKey] = std::move(text);
    }
  }
}
