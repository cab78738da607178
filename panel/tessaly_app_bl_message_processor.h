// The panel's one message receiver: the process-wide processor that owns the
// panel's state, registers its message handlers and owns the clients through
// which it reaches the command centre and the preferences service.
#ifndef TESSALY_PANEL_TESSALY_APP_BL_MESSAGE_PROCESSOR_H_
#define TESSALY_PANEL_TESSALY_APP_BL_MESSAGE_PROCESSOR_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "clients/localization_manager.h"
#include "panel/guarded_value.h"
#include "plugin/message_object.h"
#include "plugin/process_message_manager.h"
#include "plugin/process_message_output.h"

class CmdCntrClient;
class PrefsManagerWrapper;
struct ContainerClientInfo;
namespace Analytics {
struct VXREvent;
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
  // For tests only, and not exported: gives the process the library state of
  // a new one. Empties the shared handler maps and the instance registry,
  // destroys the process-wide processor (sending nothing) and creates a fresh
  // one in its place. Never called while a message is being handled.
  static void ReplaceInstanceForTesting();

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
  // The preferences service's reply to a synchronous request; "" without one.
  std::string sendSyncMessageToPrefManager(const std::string& name, const std::string& payload);
  // The preferences service's reply to "GetValue", unchanged; "" when the
  // request could not be built.
  std::string getPreference(const std::string& appID, const std::string& key,
                            const std::string& defaultValue, bool global);
  // Sends "SetValue" and drops the reply; false when nothing was sent.
  bool setPreference(const std::string& appID, const std::string& key, const std::string& value,
                     bool global, bool persist);
  // Asks FilesPanel_BL to turn sync on for the active cloud and drops the
  // reply; false when nothing was sent.
  bool turnFileSyncOn();
  // FilesPanel_BL's reply to "GetFileSyncPref" for the active cloud, unchanged.
  std::string getFileSyncPref();
  // Sends the event asynchronously to the analytics extension; its reply,
  // which no caller needs. An event that cannot be written whole is not sent
  // (the empty text).
  std::string sendAnalytics(Analytics::VXREvent& event);

  // Localization table: fills the 25 text members and the localized-string
  // map, each text the host's translation or the key's default.
  void initLocalization();

  // Identity from the container profile, asked afresh on every call.
  // The profile's user GUID, else a new random one; never empty.
  std::string getUserGuid();
  // The profile's access token, "" when there is none, behind "bearer " when
  // asked; "Failure" alone when the profile is not XML.
  std::string getAuthTokenInternal(bool withBearerPrefix);

  // UI applet start-up and the Init payload.
  // Loads the UI applet, prepares texts and flags, sends "INIT" and records
  // the sender's view: "Success"; "<error/>", no "INIT", when the payload is
  // not XML.
  ProcessMessageOutput Init(const MessageObject& message);
  // "Success" when the payload is XML, else "<error/>".
  ProcessMessageOutput ShowView(const std::string& payload);
  // Forgets the view whose instance identifier is the payload; always "0".
  ProcessMessageOutput OnUIQuit(const MessageObject& message);
  // Asks the host core to load the UI applet; the reply is dropped.
  void loadUIApplet();
  // The "INIT" document for the UI applet, with root `xmldata`. Its four
  // requests go out first, so the members are read as they stand after them.
  // Texts from peers are repaired where XML cannot hold them; the empty text
  // when one of the panel's own elements cannot be written.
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

  // Storage service. Payloads are not read unless said. "Success" on every
  // path, except: ConnectToStorageServiceRequest answers "Failure", doing
  // nothing, while the panel is frozen or the shared-library feature is off,
  // and going no further once either holds after asking whether the service
  // runs;
  // SendMessageToFerrox answers "Failure", sending nothing, for a request type
  // that names one of the command centre's own requests.
  ProcessMessageOutput SignInComplete(const std::string& payload);
  ProcessMessageOutput ConnectToStorageServiceRequest(const std::string& payload);
  ProcessMessageOutput OnStorageServiceInit(const std::string& payload);
  // Hands the whole payload, Base64-encoded, to the UI applet; an empty one
  // sends nothing.
  ProcessMessageOutput QueryResponseFromStorageService(const std::string& payload);
  // Forwards the UI applet's request to the storage service ("LIBS") under its
  // request type without the "ferrox.SuiteMessage." prefixes.
  ProcessMessageOutput SendMessageToFerrox(const std::string& payload);
  // Launches the storage service unless it runs, or unless the panel may no
  // longer use it once that is known; alreadyRunning says whether it runs.
  // Always true.
  bool launchStorageService(bool& alreadyRunning);

  // Access token, panel freeze, cloud and quota. ShowingProxyDialog answers
  // empty; the others "Success", except where said.
  ProcessMessageOutput ShowingProxyDialog(const std::string& payload);
  ProcessMessageOutput UpdateAccessToken(const std::string& payload);
  ProcessMessageOutput freezePanel(const std::string& payload);
  ProcessMessageOutput unFreezePanel(const std::string& payload);
  ProcessMessageOutput UpdateCloudList(const std::string& payload);
  // Asks FilesPanel_BL whether a private cloud is available and keeps its
  // answer in isPrivateCloudAvailable, unless a message delivered while the
  // question waited (a sign-out, a newer cloud list) set the member first.
  void askPrivateCloudAvailable();
  // "Failure", flag unchanged, when the payload is not XML or its status is
  // not exactly "success".
  ProcessMessageOutput QuotaResponseFromTidewell(const std::string& payload);
  // "Failure", activeCloudId unchanged, when the payload is not XML.
  ProcessMessageOutput UpdateActiveCloudCompleted(const std::string& payload);

  // Feature flags and panel state. UserContextData answers "Failure",
  // changing nothing, when the payload is not XML; else "Success". The UI
  // applet hears of the change only while some view exists.
  ProcessMessageOutput UserContextData(const std::string& payload);
  // Tells the UI applet whether the panel is enabled and, when it is and the
  // last user context held the shared-library entry, that entry's state.
  void handleTessalyPanelFeatureState();
  void HandleMoodshelfFeatureFlagChange();

  // Download start. `request` is the UI applet's download request XML. Each
  // operation also takes `assetId`, the request's asset identifier as the
  // caller has read it already; the request is then not parsed again (empty:
  // read it from the request).
  // File-sync gate: sync "off" or "paused" keeps the request in
  // pendingFileSyncRequest, shows the resume-sync dialog and gives an empty
  // output; otherwise the output of SendStartDownloadToUI.
  ProcessMessageOutput VerifyFileSyncStatusAndStartDownload(const std::string& request);
  ProcessMessageOutput VerifyFileSyncStatusAndStartDownload(const std::string& request,
                                                            const std::string& assetId);
  // Quota gate, first-download preference and "StartDownload": the UI applet's
  // reply; empty when the quota is exceeded (dialog shown, nothing kept);
  // "Failure", nothing sent, when the request has no asset identifier.
  ProcessMessageOutput SendStartDownloadToUI(const std::string& request);
  ProcessMessageOutput SendStartDownloadToUI(const std::string& request,
                                             const std::string& assetId);
  // "StartMoodshelfDownload" without gates: the UI applet's reply, or
  // "Failure", nothing sent, when the request has no asset identifier.
  ProcessMessageOutput SendStartMoodshelfDownloadToUI(const std::string& request);
  ProcessMessageOutput SendStartMoodshelfDownloadToUI(const std::string& request,
                                                      const std::string& assetId);
  // Shows the out-of-storage dialog; its reply is dropped.
  void ErrorDownloadStorageLimitReached();
  // The request for the UI applet: asset identifier and authorization header;
  // "Failure" when `request` is not XML or has no asset identifier.
  std::string processStartDownloadRequest(const std::string& request);
  std::string processStartDownloadRequest(const std::string& request, const std::string& assetId);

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

  // Alerts, errors and links. A payload that is not XML reads as empty fields,
  // except where said; the answers are empty unless said.
  // Keeps the payload in pendingFreeUserRequest and shows the membership dialog.
  ProcessMessageOutput ErrorDownloadUnauthorized(const std::string& payload);
  // Counts the membership-dialog answer against the kept request. "Learn"
  // opens the plans page and answers with the container's reply, keeping the
  // request; another answer drops it. "<error/>", nothing sent or changed,
  // when the payload is not XML or the answer is missing or empty.
  ProcessMessageOutput AlertResponseFreeUser(const std::string& payload);
  // Shows the download-limit dialog with the limit and the date filled in.
  ProcessMessageOutput ErrorDownloadLimitReached(const std::string& payload);
  // Opens the archived-files page; the payload is not read.
  ProcessMessageOutput AlertResponseStorageLimitReached(const std::string& payload);
  // Opens the customer-support page and answers with the container's reply.
  ProcessMessageOutput ErrorTessalyCustomerSupportClicked(const std::string& payload);
  // Asks the container for its no-network alert, unless the proxy dialog has
  // been shown in this process.
  ProcessMessageOutput ErrorNoNetwork(const std::string& payload);
  ProcessMessageOutput NoInternetScrimClick(const std::string& payload);
  // Writes the UI applet's log text into the host log at level 50, unchanged.
  ProcessMessageOutput DumpUILogs(const std::string& payload);
  // Opens the payload's link: an address, or a resource key when it holds
  // neither ":" nor ".".
  ProcessMessageOutput OpenURL(const std::string& payload);
  // Each opens the learn-more page of the payload's error type.
  ProcessMessageOutput ErrorLearnMoreClicked(const std::string& payload);
  ProcessMessageOutput LearnMoreClickedOnMaskScreen(const std::string& payload);
  // Opens the one-up learn-more page; "Success".
  ProcessMessageOutput OneUpLearnMoreClick(const std::string& payload);
  // The address of a link resource: the local configuration's override, else
  // the dictionary's text, else `defaultAddress`, else the key itself.
  std::string getURLFromResource(const std::string& resourceKey, const char* defaultAddress);
  // The text of a local-configuration property used as an address, without
  // the white space around it; "" when the property is absent or blank.
  std::string configuredAddress(const char* ns, const std::string& property);
  // Opens an address (a text holding ":" or ".") or the address of a resource
  // key, either without the XML white space around it, through the
  // container's jump-URL command and returns its reply. Only
  // http and https addresses are sent; any other gives "" and sends nothing.
  std::string LaunchQDMJumpURL(const std::string& addressOrKey, const char* defaultAddress);
  // Rewrites "year-month-dayT..." as "month/day/year"; any other text is left
  // unchanged.
  static void formatDateString(std::string& date);

  // Shared-library sync status bar, in the container's native UI. Both answer
  // "Success" whatever the container says; payloads are not read.
  ProcessMessageOutput ShowMoodshelfSyncStatusBar(const std::string& payload);
  ProcessMessageOutput HideMoodshelfSyncStatusBar(const std::string& payload);

  // Sends the analytics event of a dialog answer: `eventCode` with the answer
  // as its "_PVALUE" parameter and the kept request's category and asset.
  void sendDialogAnswerEvent(const std::string& eventCode, const std::string& answer,
                             const std::string& request);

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

  // Panel state, shared by the handlers. UI messages all come on one thread;
  // the quota and active-cloud handlers run on threads of the host's, so the
  // two members they write are the only ones guarded.
  CmdCntrClient* cmdCntrClient = nullptr;
  bool isProxyDialogShowing = false;
  std::atomic<bool> isStorageQuotaExceeded{false};
  std::set<std::string> viewInstances;
  bool isTessalyPanelEnabled = true;
  bool isOVEPEnabled = false;
  TessalyUtils::GuardedValue<std::string> activeCloudId;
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
  // Reads storageHostName from the local configuration (the default when it
  // names none); the first call loads the configuration.
  void readStorageHostName();
  // Whether readStorageHostName has run: a start-up payload built while a
  // send of initialize waits reads the storage host itself first.
  bool storageHostNameRead = false;
  // Neither frozen nor without the shared-library feature.
  bool mayUseStorageService() const;
  // The identity a container client of `targetID` sends with: the applet's own.
  ContainerClientInfo containerClientInfo(const std::string& targetID) const;
};

#endif  // TESSALY_PANEL_TESSALY_APP_BL_MESSAGE_PROCESSOR_H_
