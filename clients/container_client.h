// The client of the host container (its business-logic applet or its native
// UI): every operation is one command, sent to the target the client was made
// for and judged by its reply text. Made for a single call and dropped.
#ifndef TESSALY_CLIENTS_CONTAINER_CLIENT_H_
#define TESSALY_CLIENTS_CONTAINER_CLIENT_H_

#include <string>

#include "clients/records/action_receiver_client_info.h"
#include "clients/records/alert_data.h"
#include "clients/records/alert_with_list_data.h"
#include "clients/records/dock_data.h"
#include "clients/records/header_bar_data.h"
#include "clients/records/jump_url_data.h"
#include "clients/records/notification_icon_data.h"
#include "clients/records/pin_data.h"
#include "clients/records/proxy_credentials.h"
#include "clients/records/self_update_data.h"
#include "clients/records/status_bar_data.h"
#include "clients/records/tray_notification_data.h"
#include "plugin/external_gateway.h"

// Who sends the commands and which container component receives them.
struct ContainerClientInfo {
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
  std::string targetID;
  std::string targetVersion;
};

// Unless a command says otherwise, a command returns true exactly when the
// whole reply is "true"; no reply counts as the empty text.
class ContainerClient {
 public:
  // Copies the identity and keeps `gateway` (not owned; it must outlive the
  // client); sends nothing. A null gateway makes every reply empty.
  ContainerClient(const ContainerClientInfo& info, ExternalGatewayBase* gateway);
  virtual ~ContainerClient() = default;

  ContainerClient(const ContainerClient&) = delete;
  ContainerClient& operator=(const ContainerClient&) = delete;

  // Sends `message` with `payload` to the target as an "Applet" message with
  // this client's source identity; returns the reply, empty when none came.
  // Every command goes through here.
  virtual std::string sendMessageFromClient(const std::string& message, const std::string& payload,
                                            bool isAsync, bool mainThread);

  // Writes this client's source identity into `receiver`, whatever
  // fillReceiverInfo says.
  void fillClientInfo(ActionReceiverClientInfo& receiver);

  // The commands that carry a record with a receiver write this client's
  // identity into the caller's record first while fillReceiverInfo is set;
  // the record keeps it after the call. A command whose record cannot be
  // written (a field holds text XML cannot hold) is not sent and gives false.
  bool showStatusBar(StatusBarData& data);
  bool showAlert(AlertData& data);
  bool ShowContinueOfflineBar(AlertData& data);
  bool showAlertWithList(AlertWithListData& data);
  // Fills the receiver when fillReceiverInfo or `forceFillReceiverInfo` is set.
  bool showTrayNotification(TrayNotificationData& data, bool forceFillReceiverInfo);

  bool updateDock(DockData& data);
  bool pinNavigationTab(PinData& data);
  bool showHeaderBar(HeaderBarData& data);
  bool changeNotificationIcon(NotificationIconData& data);

  bool hideStatusBar();
  // Both ask for delivery on the host's main thread; the second sends
  // "ShowFileOpenDialogWithData" with `data` as the payload, even when empty.
  bool ShowFileOpenDialog();
  bool ShowFileOpenDialog(const std::string& data);
  bool ShowProxyDialog();
  bool showNavigationBar();
  bool hideNavigationBar();
  bool showBottomBarWithClose(const std::string& data);
  bool removeBottomBarWithClose(const std::string& data);
  bool hideHeaderBar();
  bool showWaitingSpinnerToUI();
  bool enableSignOut();
  bool disableSignOut();
  bool enableMainWindowToHide();
  bool disableMainWindowToHide();
  bool openHelpLink();
  bool enableQuit();
  bool disableQuit();
  bool enablePreferences();
  bool disablePreferences();
  bool doSelfUpdate(SelfUpdateData& data);
  bool restartTidewell();
  bool isOfflineMode();
  bool ShowContainerWindow();

  // The reply's leading decimal number; 0 when it starts with none, and 0
  // with nothing sent when the request cannot be written.
  int openQDMJumpUrl(QDMJumpUrlData& data);
  // The reply as it came.
  std::string launchQDMJumpUrl(const std::string& url);
  // The reply is dropped.
  void doHostFileSanityCheckAndShowErrorIfAny(const std::string& data);
  void removeHostFileIssueUIBar();

  // Sets `out` to the reply, also when it is empty; true when it is not empty.
  bool getProfileDataXml(std::string& out);
  // False, `out` untouched, for an empty reply or one that is not XML;
  // otherwise true with the credentials the reply holds read into `out`.
  bool getProxyCredentials(ProxyCredentials& out);
  // False only for the reply "PII_ShowingNow", exactly.
  bool showPII();

 protected:
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
  std::string targetID;
  std::string targetVersion;
  ExternalGatewayBase* gateway;
  // Set by the constructor; no command changes it.
  bool fillReceiverInfo = true;

 private:
  // Sends a command and reads its reply as true exactly for "true".
  bool sendForTrue(const char* message, const std::string& payload, bool isAsync,
                   bool mainThread = false);
  // The same for a command whose payload is a written record; false, with
  // nothing sent, when the record could not be written (an empty text).
  bool sendRecordForTrue(const char* message, const std::string& record, bool isAsync);
};

#endif  // TESSALY_CLIENTS_CONTAINER_CLIENT_H_
