// Deployment configuration of the panel: the service endpoints, the asset-type
// list the panel starts with and the default link addresses. These are the deployment's values;
// replace them here, and only here, for another deployment.
#ifndef TESSALY_PANEL_PANEL_CONFIG_H_
#define TESSALY_PANEL_PANEL_CONFIG_H_

namespace TessalyConfig {

// The asset catalogue's API endpoint: an https address with an explicit port.
inline constexpr const char kDefaultBaseURL[] = "https://catalogue.tessaly.invalid:443";

// The storage API host: a bare host name. The local configuration may
// override it (namespace "xelt.panel.tessaly", "moodshelfStageStorageHostName").
inline constexpr const char kDefaultStorageHostName[] = "storage.tessaly.invalid";

// The asset types the UI starts with; replaced by the shared-library feature data.
inline constexpr const char kDefaultAssetTypesXml[] =
    "<assets>\t\t\t\t\t\t\t\t"
    "<type mimetype=\"image/x-pelmora-pictorn-brush\" isThumbnailRequired=\"true\">"
    "application/vnd.pelmora.element.brush+vkx</type>\t\t\t\t\t\t\t\t"
    "<type mimetype=\"application/vnd.pelmora.brush.brush+zip\" isThumbnailRequired=\"true\">"
    "application/vnd.pelmora.element.brush+vkx</type>\t\t\t\t\t\t\t\t"
    "<type mimetype=\"application/vnd.pelmora.zq.brush+zip\" isThumbnailRequired=\"true\">"
    "application/vnd.pelmora.element.brush+vkx</type>\t\t\t\t\t\t\t\t"
    "</assets>";

// The web pages the panel's links open when neither the local configuration
// nor the dictionary names another one.
// The membership plans page ("UpgradeNowURL").
inline constexpr const char kUpgradeNowURL[] = "https://www.tessaly.invalid/plans";
// The archived-files page of the user's cloud storage ("ViewArchivedFilesUrl").
inline constexpr const char kViewArchivedFilesURL[] = "https://files.tessaly.invalid/archived";
// The customer-support page ("ContactCustomerSupportURL").
inline constexpr const char kContactCustomerSupportURL[] = "https://www.tessaly.invalid/support";
// Help pages of the learn-more links ("LearnMoreUrl_" + error type): the
// shared-library help, the asset-catalogue help, and the panel's product page.
inline constexpr const char kMoodshelfHelpURL[] = "https://help.tessaly.invalid/libraries";
inline constexpr const char kCatalogueHelpURL[] = "https://help.tessaly.invalid/assets";
inline constexpr const char kPanelProductURL[] = "https://www.tessaly.invalid/panel";
// The one-up learn-more page ("OneUpLearnMoreUrl").
inline constexpr const char kOneUpLearnMoreURL[] = "https://help.tessaly.invalid/one-up";

}  // namespace TessalyConfig

#endif  // TESSALY_PANEL_PANEL_CONFIG_H_
