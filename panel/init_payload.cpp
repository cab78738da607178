#include "panel/init_payload.h"

#include <iterator>
#include <string>

#include "panel/tessaly_app_bl_message_processor.h"
#include "utils/os_locale.h"
#include "utils/xml_builder.h"

namespace {

using Processor = TessalyAppBLMessageProcessor;

const TessalyUtils::InitFixedText kFixedTexts[] = {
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

}  // namespace

TessalyUtils::RowTable<TessalyUtils::InitFixedText> TessalyUtils::initFixedTexts() {
  return {std::begin(kFixedTexts), std::end(kFixedTexts)};
}

std::string TessalyAppBLMessageProcessor::initializeUI() {
  // The panel's own values go as they are or the payload does not go at all;
  // texts from the container and the localization service always reach the
  // UI, with what XML cannot hold replaced (and logged by the wrapper).
  BriselUtils::XmlBuilder payload("<xmldata></xmldata>");
  auto localized = [&](void* parent, const std::string& id, const std::string& text) {
    payload.setAttribute(payload.addPeerText("loc", text, parent), "id", id);
  };

  // Every request goes out, in its order, before a member is read: no view
  // exists yet to be told of a user context or cloud list that the host
  // delivers while one of them waits, so the payload must carry it.
  askPrivateCloudAvailable();
  const std::string clientID =
      sendSyncMessageToApplet("Q7Container_BL", "1.0", "getQDMClientID", "");
  const std::string userGuid = getUserGuid();
  const std::string accessToken = getAuthTokenInternal(false);
  // The host may ask for the UI's start-up while the panel itself still
  // starts, before it has read the storage host from its configuration.
  if (!storageHostNameRead) readStorageHostName();

  payload.addPeerText("tabDisplayName", tabName);
  // A private cloud keeps the panel usable even where the feature is off.
  const bool panelDisabled = isPrivateCloudAvailable != "true" && !isTessalyPanelEnabled;
  payload.add("isPanelDisabled", boolText(panelDisabled));
  payload.add("isOVEPEnabled", boolText(isOVEPEnabled));

  void* strings = payload.add("localizedStrings", "");
  const bool anyAssetDownloaded = (flags & kAnyAssetDownloadedYet) != 0;
  for (const TessalyUtils::InitFixedText& fixed : TessalyUtils::initFixedTexts()) {
    if (fixed.onlyBeforeFirstDownload && anyAssetDownloaded) continue;
    localized(strings, fixed.id, this->*fixed.member);
  }
  for (const auto& [key, text] : localizedStrings) localized(strings, key, text);

  payload.add("initURL", baseURL + kFirstCataloguePage);
  payload.addPeerText("cpAPIkey", clientID);
  payload.addPeerText("userGuid", userGuid);
  payload.addPeerText("accessToken", accessToken);
  std::string locale;
  BriselUtils::LocalizationUtils::GetOSLocale(locale);
  payload.add("locale", locale);

  payload.add("moodshelfFeatureFlag", boolText((flags & kMoodshelfFeatureFlag) != 0));
  // The UI asks whether to show the first-download hints, hence the inversion.
  payload.add("isAnyAssetDownloadedYet", boolText(!anyAssetDownloaded));
  const uint32_t oneUpBit = isOVEPEnabled ? kMoodshelfOneUpShownForOVEP : kMoodshelfOneUpShown;
  payload.add("isMoodshelfOneUpShown", boolText((flags & oneUpBit) != 0));
  payload.add("storageHostName", storageHostName);

  // A broken asset-type text costs the UI only that list: the wrapper logs the
  // refusals and the rest of the payload stands.
  payload.addRootOf(assetTypesXml);
  return payload.text();
}
