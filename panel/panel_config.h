// Deployment configuration of the panel: the service endpoints and the
// asset-type list the panel starts with. These are the deployment's values;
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

}  // namespace TessalyConfig

#endif  // TESSALY_PANEL_PANEL_CONFIG_H_
