/*
 * Creates the process-wide message processor and connects it to the host. A table pairs message
 * names with member functions; initialize copies it into the base manager's maps, creates the
 * command-centre client, registers the message types to be received and then reads the storage
 * host. That order matters, because a message can be delivered while one of these sends waits. The
 * preferences client is created later, on first use, and the processor owns both clients through
 * plain pointers.
 */
#include "panel/tessaly_app_bl_message_processor.h"

#include <memory>
#include <string>

#include "clients/cmd_cntr_client.h"
#include "clients/prefs_manager_wrapper.h"
#include "panel/panel_config.h"

namespace {

using Processor = TessalyAppBLMessageProcessor;
using TextHandler = ProcessMessageOutput (Processor::*)(const std::string&);
using MessageHandler = ProcessMessageOutput (Processor::*)(const MessageObject&);

// One of the two pointers is set in each row: text for a handler that takes only the payload,
// message for one that needs the whole MessageObject. A row with both would be registered as a
// text handler only.
struct HandlerRow {
  const char* name;
  TextHandler text;
  MessageHandler message;
};

// The panel's messages and their handlers, in registration order.
const HandlerRow kHandlers[] = {
    {"Init", nullptr, &Processor::Init},
    {"ShowView", &Processor::ShowView, nullptr},
    {"OnUIQuit", nullptr, &Processor::OnUIQuit},
    {"WillShowPreview", nullptr, &Processor::WillShowPreview},
    {"SigningOut", nullptr, &Processor::SigningOut},
    {"WillStartDownload", &Processor::WillStartDownload, nullptr},
    {"GetAuthToken", &Processor::GetAuthToken, nullptr},
    {"Search", &Processor::Search, nullptr},
    {"FilterChanged", &Processor::FilterChanged, nullptr},
    {"AssetDownloadAnalytics", &Processor::AssetDownloadAnalytics, nullptr},
    {"UserContextData", &Processor::UserContextData, nullptr},
    {"AlertResponseDownloadTessalyAsset", &Processor::AlertResponseDownloadTessalyAsset, nullptr},
    {"AlertResponseFileSync", &Processor::AlertResponseFileSync, nullptr},
    {"AlertResponseFreeUser", &Processor::AlertResponseFreeUser, nullptr},
    {"ErrorDownloadUnauthorized", &Processor::ErrorDownloadUnauthorized, nullptr},
    {"ErrorDownloadLimitReached", &Processor::ErrorDownloadLimitReached, nullptr},
    {"AlertResponseStorageLimitReached", &Processor::AlertResponseStorageLimitReached, nullptr},
    {"ErrorTessalyCustomerSupportClicked", &Processor::ErrorTessalyCustomerSupportClicked, nullptr},
    {"ErrorNoNetwork", &Processor::ErrorNoNetwork, nullptr},
    {"NoInternetScrimClick", &Processor::NoInternetScrimClick, nullptr},
    {"SignInComplete", &Processor::SignInComplete, nullptr},
    {"ShowingProxyDialog", &Processor::ShowingProxyDialog, nullptr},
    {"ShowMoodshelfSyncStatusBar", &Processor::ShowMoodshelfSyncStatusBar, nullptr},
    {"HideMoodshelfSyncStatusBar", &Processor::HideMoodshelfSyncStatusBar, nullptr},
    {"OpenURL", &Processor::OpenURL, nullptr},
    {"ErrorLearnMoreClicked", &Processor::ErrorLearnMoreClicked, nullptr},
    {"DumpUILogs", &Processor::DumpUILogs, nullptr},
    {"LearnMoreClickedOnMaskScreen", &Processor::LearnMoreClickedOnMaskScreen, nullptr},
    {"UpdateAccessToken", &Processor::UpdateAccessToken, nullptr},
    {"SendMessageToFerrox", &Processor::SendMessageToFerrox, nullptr},
    {"ConnectToStorageServiceRequest", &Processor::ConnectToStorageServiceRequest, nullptr},
    {"freezePanel", &Processor::freezePanel, nullptr},
    {"unFreezePanel", &Processor::unFreezePanel, nullptr},
    {"UpdateCloudList", &Processor::UpdateCloudList, nullptr},
    {"OneUpLearnMoreClick", &Processor::OneUpLearnMoreClick, nullptr},
    {"xelt.files.QuotaResponse", &Processor::QuotaResponseFromTidewell, nullptr},
    {"xelt.files.QuotaPush", &Processor::QuotaResponseFromTidewell, nullptr},
    {"ziradevarud.service.QueryResponse", &Processor::QueryResponseFromStorageService, nullptr},
    {"ziradevarud.service.Initialized", &Processor::OnStorageServiceInit, nullptr},
    {"any.twel.app.UpdateActiveCloudCompleted", &Processor::UpdateActiveCloudCompleted, nullptr},
};

// The message types the panel receives through the command centre. The host
// delivers the last three without switching to its main thread.
const std::string kRegisteredMessageTypes = [] {
  // Goes before each element and before the closing tag: 19 tabs and a space, with no line break.
  const std::string indent = std::string(19, '\t') + " ";
  const char* const plain[] = {"xelt.app.UserContextData", "ziradevarud.service.Initialized",
                               "ziradevarud.service.QueryResponse"};
  // QuotaResponseFromTidewell handles the first two and UpdateActiveCloudCompleted the third,
  // possibly while a UI message is being handled. The members they write are atomic or guarded for
  // that reason; a type added here needs the same care in its handler.
  const char* const offMainThread[] = {"xelt.files.QuotaResponse", "xelt.files.QuotaPush",
                                       "any.twel.app.UpdateActiveCloudCompleted"};
  std::string xml = "<msgTypes>";
  // The names are not escaped, so a new one must hold no XML markup characters.
  for (const char* type : plain) xml += indent + "<msgType>" + type + "</msgType>";
  for (const char* type : offMainThread) {
    xml += indent + "<msgType sendMessageViaMainThread=\"false\">" + type + "</msgType>";
  }
  return xml + indent + "</msgTypes>";
}();

}  // namespace

namespace {

// Held by pointer only so that tests can replace it; the library never does.
std::unique_ptr<TessalyAppBLMessageProcessor>& ProcessorSlot() {
  // The language makes threads that arrive during the first call wait, so they all get the same
  // processor.
  static std::unique_ptr<TessalyAppBLMessageProcessor> processor =
      std::make_unique<TessalyAppBLMessageProcessor>();
  return processor;
}

}  // namespace

// The pointer is borrowed: callers must not delete it, and one kept across
// ReplaceInstanceForTesting points to a destroyed object.
TessalyAppBLMessageProcessor* TessalyAppBLMessageProcessor::GetInstance() {
  return ProcessorSlot().get();
}

void TessalyAppBLMessageProcessor::ReplaceInstanceForTesting() {
  ProcessMessageManager::ResetSharedStateForTesting();
  std::unique_ptr<TessalyAppBLMessageProcessor>& slot = ProcessorSlot();
  // Assigning the new processor directly would construct it while the old one still existed. The
  // new one has no handlers until initialize runs, because the constructor registers none.
  slot.reset();
  slot = std::make_unique<TessalyAppBLMessageProcessor>();
}

// The same object as GetInstance returns, seen as its base class, and created here if this is the
// first call.
ProcessMessageManager* GetMessageManager() { return TessalyAppBLMessageProcessor::GetInstance(); }

// The defaults make the addresses usable before initialize has read any configuration.
// localizationManager receives this while prefManager and the members declared after it are still
// uninitialised, so its constructor must not reach for them.
TessalyAppBLMessageProcessor::TessalyAppBLMessageProcessor()
    : baseURL(TessalyConfig::kDefaultBaseURL),
      storageHostName(TessalyConfig::kDefaultStorageHostName),
      assetTypesXml(TessalyConfig::kDefaultAssetTypesXml),
      localizationManager(this) {}

TessalyAppBLMessageProcessor::~TessalyAppBLMessageProcessor() {
  // Either pointer may still be null, which delete accepts. The header only forward-declares both
  // classes, so this file has to include their full definitions for their destructors to run.
  delete prefManager;
  prefManager = nullptr;
  delete cmdCntrClient;
  cmdCntrClient = nullptr;
}

int TessalyAppBLMessageProcessor::initialize(const char* startupArguments,
                                             const InitializationStructure* table) {
  // When the base does not start, no handlers are registered and no client is created, which is
  // one reason why users of cmdCntrClient test it for null.
  if (!ProcessMessageManager::initialize(startupArguments, table)) return 0;
  // Has to come before the registration below, after which the command centre may start delivering
  // the listed types.
  registerHandlers();

  CmdCntrClientInfo info;
  info.sourceID = appletID;
  info.sourceVersion = appletVersion;
  info.sourceInstanceID = appletInstanceID;
  // Frees the client of an earlier initialize, which would otherwise leak; on the first run the
  // pointer is null.
  delete cmdCntrClient;
  cmdCntrClient = new CmdCntrClient(getExternalGateway(), info);
  // Goes straight to the client, so the check in SendMessageToFerrox that refuses names of this
  // namespace does not apply.
  cmdCntrClient->sendMessageToCmdCntr("XELT.CmdCntr.registerMsg", kRegisteredMessageTypes, "", "",
                                      "");

  readStorageHostName();
  return 0;
}

void TessalyAppBLMessageProcessor::readStorageHostName() {
  const std::string configuredHost =
      configuredAddress("xelt.panel.tessaly", "moodshelfStageStorageHostName");
  // configuredAddress gives "" for a property that is absent or blank, so a setting of nothing but
  // spaces also falls back to the default.
  storageHostName =
      configuredHost.empty() ? TessalyConfig::kDefaultStorageHostName : configuredHost;
  // Set last, once the host name is in place, and also when the default was taken: it records that
  // the configuration was consulted, not that it named a host.
  storageHostNameRead = true;
}

// Both clients stay alive here; the destructor frees them.
int TessalyAppBLMessageProcessor::finalize(const char*) { return 1; }

void TessalyAppBLMessageProcessor::registerHandlers() {
  // Entries are assigned by name, so a second initialize overwrites them instead of adding
  // duplicates. If two rows of the same kind shared a name, the later one would win.
  for (const HandlerRow& row : kHandlers) {
    if (row.text != nullptr) {
      // The maps store pointers to members of a base class, hence the cast. Calling one is valid
      // only on an object that really is this processor.
      mFunctionMapper[row.name] = {static_cast<TextHandlerMapper::Function>(row.text), nullptr};
    } else {
      mFunctionMessageObjectMapper[row.name] = {
          static_cast<MessageHandlerMapper::Function>(row.message), nullptr};
    }
  }
}

PrefsManagerWrapper* TessalyAppBLMessageProcessor::getPrefManager() {
  if (prefManager != nullptr) return prefManager;
  PrefsManagerClientInfo info;
  info.sourceID = appletID;
  info.sourceVersion = appletVersion;
  info.sourceInstanceID = appletInstanceID;
  info.targetID = "Q7Prefs_CoreExt";
  info.targetVersion = "1.0";
  info.appID = "com.pelmora.xelt.tessaly";
  info.encrypted = false;
  // Published only once its configuration is loaded: a message the host
  // delivers while the load asks for the file's path must not find a client
  // whose configuration is still empty. Such a message loads its own, and the
  // first one loaded is the one kept.
  auto loaded = std::make_unique<PrefsManagerWrapper>(getExternalGateway(), info);
  loaded->initLocalConfig();
  // For example, an outer call waits in its load while a delivered message calls this method,
  // finds null and publishes its own client. Back in the outer call the pointer is set, so that
  // client stays and the outer one is destroyed on return. The pointer the message's handler
  // received therefore remains valid.
  if (prefManager == nullptr) prefManager = loaded.release();
  return prefManager;
}
