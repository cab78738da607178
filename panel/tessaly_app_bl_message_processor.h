// The panel's one message receiver: the process-wide processor that owns the
// panel's state, registers its message handlers and owns the clients through
// which it reaches the command centre and the preferences service.
#ifndef TESSALY_PANEL_TESSALY_APP_BL_MESSAGE_PROCESSOR_H_
#define TESSALY_PANEL_TESSALY_APP_BL_MESSAGE_PROCESSOR_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "clients/localization_manager.h"
#include "plugin/message_object.h"
#include "plugin/process_message_manager.h"
#include "plugin/process_message_output.h"

class CmdCntrClient;
class PrefsManagerWrapper;
namespace Analytics {
class VXREvent;
}

class TessalyAppBLMessageProcessor : public ProcessMessageManager {
 public:
  // Bits of `flags`.
  static constexpr uint32_t kAnyAssetDownloadedYet = 1u << 0;
  static constexpr uint32_t kMoodshelfFeatureFlag = 1u << 1;
  static constexpr uint32_t kMoodshelfOneUpShown = 1u << 2;
  static constexpr uint32_t kMoodshelfOneUpShownForOVEP = 1u << 3;

  // The process-wide processor, created on first use and destroyed at exit.
  static TessalyAppBLMessageProcessor* GetInstance();

  TessalyAppBLMessageProcessor();
  // Deletes the preferences and command-centre clients; sends nothing.
  ~TessalyAppBLMessageProcessor() override;

  // Starts the base manager, registers the handlers, creates the command-centre
  // client and registers the panel's message types, and reads the storage host
  // from the local configuration. Returns 0 on every path.
  int initialize(const char* startupArguments, const InitializationStructure* table) override;
  // Changes nothing and returns 1.
  int finalize(const char* text) override;

  // The preferences client, created (and the local configuration loaded) on
  // first use; never null.
  PrefsManagerWrapper* getPrefManager();

  // Preferences, file-sync requests and the analytics sender.
  std::string sendSyncMessageToPrefManager(const std::string& name, const std::string& payload);
  // The preferences service's reply to "GetValue", unchanged; "" when the
  // request could not be built.
  std::string getPreference(const std::string& appID, const std::string& key,
                            const std::string& defaultValue, bool global);
  // Sends "SetValue" and drops the reply; false when nothing was sent.
  bool setPreference(const std::string& appID, const std::string& key, const std::string& value,
                     bool global, bool persist);
  bool turnFileSyncOn();
  std::string getFileSyncPref();
  std::string sendAnalytics(Analytics::VXREvent& event);

  // Localization table.
  void initLocalization();

  // Identity from the container profile.
  std::string getUserGuid();
  std::string getAuthTokenInternal(bool withBearerPrefix);

  // UI applet start-up and the Init payload.
  ProcessMessageOutput Init(const MessageObject& message);
  ProcessMessageOutput ShowView(const std::string& payload);
  ProcessMessageOutput OnUIQuit(const MessageObject& message);
  void loadUIApplet();
  std::string initializeUI();

  // Browse analytics: each records one event and never rejects a payload,
  // except Search, which answers "<error/>" for one that is not XML and
  // otherwise passes the query on and answers with the UI applet's reply.
  // WillShowPreview answers "Success"; FilterChanged and
  // AssetDownloadAnalytics answer empty.
  ProcessMessageOutput WillShowPreview(const MessageObject& message);
  ProcessMessageOutput Search(const std::string& payload);
  ProcessMessageOutput FilterChanged(const std::string& payload);
  ProcessMessageOutput AssetDownloadAnalytics(const std::string& payload);

  // Sign-out clears the signed-in user's flags and the sender's view; kept
  // download requests survive. Always "Success".
  ProcessMessageOutput SigningOut(const MessageObject& message);
  // Sends the "bearer " token to the UI applet as "AuthToken" and answers with
  // its reply; the payload is not read.
  ProcessMessageOutput GetAuthToken(const std::string& payload);

  // Download start. `request` is the UI applet's download request XML.
  // File-sync gate: sync "off" or "paused" keeps the request in
  // pendingFileSyncRequest, shows the resume-sync dialog and gives an empty
  // output; otherwise the output of SendStartDownloadToUI.
  ProcessMessageOutput VerifyFileSyncStatusAndStartDownload(const std::string& request);
  // Quota gate, first-download preference and "StartDownload": the UI applet's
  // reply; empty when the quota is exceeded (dialog shown, nothing kept);
  // "Failure", nothing sent, when the request has no asset identifier.
  ProcessMessageOutput SendStartDownloadToUI(const std::string& request);
  // "StartMoodshelfDownload" without gates: the UI applet's reply, or
  // "Failure", nothing sent, when the request has no asset identifier.
  ProcessMessageOutput SendStartMoodshelfDownloadToUI(const std::string& request);
  // Shows the out-of-storage dialog; its reply is dropped.
  void ErrorDownloadStorageLimitReached();
  // The request for the UI applet: asset identifier and authorization header;
  // "Failure" when `request` is not XML or has no asset identifier.
  std::string processStartDownloadRequest(const std::string& request);

  // Download requests and the answers of the download dialogs.
  // Decides a "WillStartDownload": "<error/>" for no XML or no asset
  // identifier, empty when the first-download dialog was shown (request kept),
  // else "Success".
  ProcessMessageOutput WillStartDownload(const std::string& payload);
  // Answer to the first-download dialog: "Success" once handled (or nothing
  // kept); "<error/>", request kept, when the answer is malformed.
  ProcessMessageOutput AlertResponseDownloadTessalyAsset(const std::string& payload);
  // Answer to the resume-sync dialog: as above, for pendingFileSyncRequest.
  ProcessMessageOutput AlertResponseFileSync(const std::string& payload);

  // Request attributes and view-set queries.
  // Fills assetId and category from the payload's first `assetId` and
  // `category`; a value not found stays as passed; an empty category becomes
  // "all_categories".
  void getAttributesFromXml(const std::string& payload, std::string& assetId,
                            std::string& category);
  // True when viewInstances holds exactly this identifier.
  bool isViewCreatedForInstance(const std::string& instanceID);
  // Erases the identifier from viewInstances when present.
  void removeInstanceReferenceFromViewList(const std::string& instanceID);

  // Panel state, shared by the handlers.
  CmdCntrClient* cmdCntrClient = nullptr;
  bool isProxyDialogShowing = false;
  bool isStorageQuotaExceeded = false;
  std::set<std::string> viewInstances;
  bool isTessalyPanelEnabled = true;
  bool isOVEPEnabled = false;
  std::string activeCloudId;
  bool isPanelFrozen = false;
  std::string tabName;
  std::string searchPlaceholder;
  std::string searchResultHeader;
  std::string welcomeHeader;
  std::string welcomeText;
  std::string forPlacementWelcomeText;
  std::string userInterfacesWelcomeText;
  std::string patternsWelcomeText;
  std::string iconsWelcomeText;
  std::string brushesWelcomeText;
  std::string vectorWelcomeText;
  std::string allCategoriesFooterHeaderText;
  std::string generalFooterHeaderText;
  std::string footerText;
  std::string searchAllTessalyAssets;
  std::string downloadText;
  std::string byNameText;
  std::string reportText;
  std::string bytesText;
  std::string kbText;
  std::string mbText;
  std::string gbText;
  std::string tbText;
  std::string decimalSeparator;
  std::string moodshelfSyncStatusBarMessage;
  std::string pendingFileSyncRequest;
  std::string pendingFirstDownloadRequest;
  std::string pendingFreeUserRequest;
  std::map<std::string, std::string> localizedStrings;
  std::string baseURL;
  std::string storageHostName;
  std::string assetTypesXml;
  std::string isPrivateCloudAvailable = "false";
  uint32_t flags = 0;
  LocalizationManager localizationManager;
  PrefsManagerWrapper* prefManager = nullptr;
  bool moodshelfFeatureFlagReceived = false;

 private:
  void registerHandlers();
};

#endif  // TESSALY_PANEL_TESSALY_APP_BL_MESSAGE_PROCESSOR_H_
