// The start-up document the UI applet receives with "INIT".
#include <string>

#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/os_locale.h"
#include "utils/xml_parser.h"

namespace {

using Processor = TessalyAppBLMessageProcessor;

// The texts the UI reads by a fixed id, in payload order. The ids are the
// UI's names, which do not always match the members' names.
struct FixedText {
  const char* id;
  std::string Processor::*member;
  bool onlyBeforeFirstDownload;  // the welcome screen's texts
};

const FixedText kFixedTexts[] = {
    {"searchPlaceholder", &Processor::searchPlaceholder, false},
    {"searchResultHeader", &Processor::searchResultHeader, false},
    {"welcomeHeader", &Processor::welcomeHeader, true},
    {"welcomeText", &Processor::welcomeText, true},
    {"forPlacementWelcomeText", &Processor::forPlacementWelcomeText, true},
    {"userInterfaceWelcomeText", &Processor::userInterfacesWelcomeText, true},
    {"patternsWelcomeText", &Processor::patternsWelcomeText, true},
    {"iconsWelcomeText", &Processor::iconsWelcomeText, true},
    {"brushesWelcomeText", &Processor::brushesWelcomeText, true},
    {"vectorShapesWelcomeText", &Processor::vectorWelcomeText, true},
    {"allCategoriesFooterHeaderText", &Processor::allCategoriesFooterHeaderText, false},
    {"generalFooterHeaderText", &Processor::generalFooterHeaderText, false},
    {"footerText", &Processor::footerText, false},
    {"searchAllTessalyAssets", &Processor::searchAllTessalyAssets, false},
    {"downloadText", &Processor::downloadText, false},
    {"reportText", &Processor::reportText, false},
    {"byNameText", &Processor::byNameText, false},
    {"BytesText", &Processor::bytesText, false},
    {"KBText", &Processor::kbText, false},
    {"MBText", &Processor::mbText, false},
    {"GBText", &Processor::gbText, false},
    {"TBText", &Processor::tbText, false},
    {"DecimalSeperator", &Processor::decimalSeparator, false},
};

constexpr const char kFirstCataloguePage[] = "/api/v1/tessaly/assets?page=1&sort=featured";

const char* boolText(bool value) { return value ? "true" : "false"; }

void addLocalizedText(BriselUtils::XMLParser& payload, void* parent, const std::string& id,
                      const std::string& text) {
  void* loc = nullptr;
  if (payload.addChildToNode("loc", text, parent, loc)) payload.addAttributeToNode(loc, "id", id);
}

}  // namespace

std::string TessalyAppBLMessageProcessor::initializeUI() {
  BriselUtils::XMLParser payload;
  void* root = nullptr;
  payload.initWithXMLString("<xmldata></xmldata>");
  payload.getRootNode(root);

  payload.addChildToNode("tabDisplayName", tabName, root);
  isPrivateCloudAvailable =
      sendSyncMessageToApplet("FilesPanel_BL", "1.0", "IsPrivateCloudAvailable", "");
  // A private cloud keeps the panel usable even where the feature is off.
  const bool panelDisabled = isPrivateCloudAvailable != "true" && !isTessalyPanelEnabled;
  payload.addChildToNode("isPanelDisabled", boolText(panelDisabled), root);
  payload.addChildToNode("isOVEPEnabled", boolText(isOVEPEnabled), root);

  void* strings = nullptr;
  payload.addChildToNode("localizedStrings", "", root, strings);
  const bool anyAssetDownloaded = (flags & kAnyAssetDownloadedYet) != 0;
  for (const FixedText& fixed : kFixedTexts) {
    if (fixed.onlyBeforeFirstDownload && anyAssetDownloaded) continue;
    addLocalizedText(payload, strings, fixed.id, this->*fixed.member);
  }
  for (const auto& [key, text] : localizedStrings) addLocalizedText(payload, strings, key, text);

  payload.addChildToNode("initURL", baseURL + kFirstCataloguePage, root);
  payload.addChildToNode(
      "cpAPIkey", sendSyncMessageToApplet("Q7Container_BL", "1.0", "getQDMClientID", ""), root);
  payload.addChildToNode("userGuid", getUserGuid(), root);
  payload.addChildToNode("accessToken", getAuthTokenInternal(false), root);
  std::string locale;
  BriselUtils::LocalizationUtils::GetOSLocale(locale);
  payload.addChildToNode("locale", locale, root);

  payload.addChildToNode("moodshelfFeatureFlag", boolText((flags & kMoodshelfFeatureFlag) != 0),
                         root);
  // The UI asks whether to show the first-download hints, hence the inversion.
  payload.addChildToNode("isAnyAssetDownloadedYet", boolText(!anyAssetDownloaded), root);
  const uint32_t oneUpBit = isOVEPEnabled ? kMoodshelfOneUpShownForOVEP : kMoodshelfOneUpShown;
  payload.addChildToNode("isMoodshelfOneUpShown", boolText((flags & oneUpBit) != 0), root);
  payload.addChildToNode("storageHostName", storageHostName, root);

  // A broken asset-type text costs the UI only that list: the wrapper logs the
  // refusals and the rest of the payload stands.
  BriselUtils::XMLParser assetTypes;
  void* assetTypesRoot = nullptr;
  assetTypes.initWithXMLString(assetTypesXml);
  assetTypes.getRootNode(assetTypesRoot);
  payload.addChildToNode(assetTypesRoot, root);

  std::string text;
  payload.getXMLString(text);
  return text;
}
