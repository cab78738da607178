#include "clients/container_client.h"

#include "plugin/message_object.h"
#include "utils/string_utils.h"

namespace {

// The payload of every command that carries no data of its own.
const char kEmptyContainer[] = "<container/>";
const char kTrueReply[] = "true";
const char kPIIShowingReply[] = "PII_ShowingNow";

constexpr bool kAsync = true;
constexpr bool kSync = false;
constexpr bool kMainThread = true;

}  // namespace

ContainerClient::ContainerClient(const ContainerClientInfo& info, ExternalGatewayBase* gateway)
    : sourceID(info.sourceID),
      sourceVersion(info.sourceVersion),
      sourceInstanceID(info.sourceInstanceID),
      targetID(info.targetID),
      targetVersion(info.targetVersion),
      gateway(gateway) {}

std::string ContainerClient::sendMessageFromClient(const std::string& message,
                                                   const std::string& payload, bool isAsync,
                                                   bool mainThread) {
  if (gateway == nullptr) return "";
  MessageObject request;
  request.targetType = "Applet";
  request.targetID = targetID;
  request.targetVersion = targetVersion;
  request.sourceID = sourceID;
  request.sourceVersion = sourceVersion;
  request.sourceInstanceID = sourceInstanceID;
  request.message = message;
  request.xmlData = payload;
  request.isAsync = isAsync;
  request.mainThread = mainThread;
  // These two carry the proxy password (in the request or in the reply): the
  // host is asked not to log them.
  request.enableLog = message != "OpenQDMJumpURL" && message != "GetProxyCredentials";
  return gateway->sendMessageToHost(request);
}

void ContainerClient::fillClientInfo(ActionReceiverClientInfo& receiver) {
  receiver.id = sourceID;
  receiver.version = sourceVersion;
  receiver.instanceId = sourceInstanceID;
}

bool ContainerClient::sendForTrue(const char* message, const std::string& payload, bool isAsync,
                                  bool mainThread) {
  return sendMessageFromClient(message, payload, isAsync, mainThread) == kTrueReply;
}

bool ContainerClient::sendRecordForTrue(const char* message, const std::string& record,
                                        bool isAsync) {
  // A record comes out empty only when one of its fields cannot be written:
  // the command would reach the container without its data.
  if (record.empty()) return false;
  return sendForTrue(message, record, isAsync);
}

bool ContainerClient::showStatusBar(StatusBarData& data) {
  if (fillReceiverInfo) fillClientInfo(data.receiver);
  return sendRecordForTrue("ShowStatusBar", data.toXmlString(), kAsync);
}

bool ContainerClient::showAlert(AlertData& data) {
  if (fillReceiverInfo) fillClientInfo(data.receiver);
  return sendRecordForTrue("ShowAlert", data.toXmlString(), kSync);
}

bool ContainerClient::ShowContinueOfflineBar(AlertData& data) {
  if (fillReceiverInfo) fillClientInfo(data.receiver);
  return sendRecordForTrue("ShowContinueOfflineBar", data.toXmlString(), kSync);
}

bool ContainerClient::showAlertWithList(AlertWithListData& data) {
  if (fillReceiverInfo) fillClientInfo(data.receiver);
  return sendRecordForTrue("ShowAlertWithList", data.toXmlString(), kAsync);
}

bool ContainerClient::showTrayNotification(TrayNotificationData& data, bool forceFillReceiverInfo) {
  if (fillReceiverInfo || forceFillReceiverInfo) fillClientInfo(data.receiver);
  return sendRecordForTrue("ShowTrayNotification", data.toXmlString(), kAsync);
}

bool ContainerClient::updateDock(DockData& data) {
  return sendRecordForTrue("UpdateDock", data.toXmlString(), kAsync);
}

bool ContainerClient::pinNavigationTab(PinData& data) {
  return sendRecordForTrue("PinNavigationTab", data.toXmlString(), kAsync);
}

bool ContainerClient::showHeaderBar(HeaderBarData& data) {
  return sendRecordForTrue("ShowHeaderBar", data.toXmlString(), kAsync);
}

bool ContainerClient::changeNotificationIcon(NotificationIconData& data) {
  return sendRecordForTrue("ChangeNotificationIcon", data.toXmlString(), kAsync);
}

bool ContainerClient::hideStatusBar() {
  return sendForTrue("HideStatusBar", kEmptyContainer, kAsync);
}

bool ContainerClient::ShowFileOpenDialog() {
  return sendForTrue("ShowFileOpenDialog", kEmptyContainer, kAsync, kMainThread);
}

bool ContainerClient::ShowFileOpenDialog(const std::string& data) {
  return sendForTrue("ShowFileOpenDialogWithData", data, kAsync, kMainThread);
}

bool ContainerClient::ShowProxyDialog() {
  return sendForTrue("ShowProxyDialog", kEmptyContainer, kAsync);
}

bool ContainerClient::showNavigationBar() {
  return sendForTrue("ShowNavigationBar", kEmptyContainer, kAsync);
}

bool ContainerClient::hideNavigationBar() {
  return sendForTrue("HideNavigationBar", kEmptyContainer, kAsync);
}

bool ContainerClient::showBottomBarWithClose(const std::string& data) {
  return sendForTrue("ShowBottomBarWithClose", data, kAsync);
}

bool ContainerClient::removeBottomBarWithClose(const std::string& data) {
  return sendForTrue("RemoveBottomBarWithClose", data, kAsync);
}

bool ContainerClient::hideHeaderBar() {
  return sendForTrue("HideHeaderBar", kEmptyContainer, kAsync);
}

bool ContainerClient::showWaitingSpinnerToUI() {
  return sendForTrue("ShowWaitingSpinner", "", kSync);
}

bool ContainerClient::enableSignOut() {
  return sendForTrue("EnableSignOut", kEmptyContainer, kAsync);
}

bool ContainerClient::disableSignOut() {
  return sendForTrue("DisableSignOut", kEmptyContainer, kAsync);
}

bool ContainerClient::enableMainWindowToHide() {
  return sendForTrue("EnableMainWindowToHide", kEmptyContainer, kAsync);
}

bool ContainerClient::disableMainWindowToHide() {
  return sendForTrue("DisableMainWindowToHide", kEmptyContainer, kAsync);
}

bool ContainerClient::openHelpLink() {
  return sendForTrue("OpenHelpLink", kEmptyContainer, kAsync);
}

bool ContainerClient::enableQuit() { return sendForTrue("EnableQuit", kEmptyContainer, kAsync); }

bool ContainerClient::disableQuit() { return sendForTrue("DisableQuit", kEmptyContainer, kAsync); }

bool ContainerClient::enablePreferences() {
  return sendForTrue("EnablePreferences", kEmptyContainer, kAsync);
}

bool ContainerClient::disablePreferences() {
  return sendForTrue("DisablePreferences", kEmptyContainer, kAsync);
}

bool ContainerClient::doSelfUpdate(SelfUpdateData& data) {
  return sendRecordForTrue("DoSelfUpdate", serializeSelfUpdateData(data), kSync);
}

bool ContainerClient::restartTidewell() {
  return sendForTrue("RestartTidewell", kEmptyContainer, kAsync);
}

bool ContainerClient::isOfflineMode() {
  return sendForTrue("IsOfflineMode", kEmptyContainer, kSync);
}

bool ContainerClient::ShowContainerWindow() {
  return sendForTrue("ShowContainerWindow", kEmptyContainer, kSync);
}

int ContainerClient::openQDMJumpUrl(QDMJumpUrlData& data) {
  const std::string payload = serializeJumpUrlData(data);
  if (payload.empty()) return 0;
  return StringUtils::NativeStringToInt(
      sendMessageFromClient("OpenQDMJumpURL", payload, kSync, false));
}

std::string ContainerClient::launchQDMJumpUrl(const std::string& url) {
  return sendMessageFromClient("LaunchQDMJumpURL", url, kSync, false);
}

void ContainerClient::doHostFileSanityCheckAndShowErrorIfAny(const std::string& data) {
  sendMessageFromClient("DoHostFileSanityCheckAndShowErrorIfAny", data, kAsync, false);
}

void ContainerClient::removeHostFileIssueUIBar() {
  sendMessageFromClient("RemoveHostFileIssueUIBar", "", kAsync, false);
}

bool ContainerClient::getProfileDataXml(std::string& out) {
  out = sendMessageFromClient("GetUserProfileXml", "", kSync, false);
  return !out.empty();
}

bool ContainerClient::getProxyCredentials(ProxyCredentials& out) {
  const std::string reply =
      sendMessageFromClient("GetProxyCredentials", kEmptyContainer, kSync, false);
  if (reply.empty()) return false;
  return parseProxyCredentials(out, reply);
}

bool ContainerClient::showPII() {
  return sendMessageFromClient("showPII", kEmptyContainer, kSync, false) != kPIIShowingReply;
}
