// A notification in the system tray (icon, title, message and the message sent
// back when the user acts on it); the payload of "ShowTrayNotification".
#ifndef TESSALY_CLIENTS_RECORDS_TRAY_NOTIFICATION_DATA_H_
#define TESSALY_CLIENTS_RECORDS_TRAY_NOTIFICATION_DATA_H_

#include <string>

#include "clients/records/action_receiver_client_info.h"

class TrayNotificationData {
 public:
  enum class NotificationIconType : int { info = 0, warning = 1, error = 2, app = 3 };

  // A record with every field at its default (icon info).
  TrayNotificationData();
  // Reads a <TrayNotificationData> document; fields without an element keep
  // their defaults, and a text that is not XML leaves the record at defaults.
  explicit TrayNotificationData(const std::string& xml);

  // The record as a <TrayNotificationData> document, every field written; the
  // empty text when the document cannot be built or a field holds text XML cannot hold.
  std::string toXmlString() const;

  // A text outside the table reads as info.
  static NotificationIconType getIconTypeFromString(const std::string& text);
  // A value outside the enumeration writes "info".
  static std::string getStringOfIconType(NotificationIconType type);

  NotificationIconType iconType = NotificationIconType::info;
  std::string message;
  std::string title;
  std::string onActionMessage;
  std::string context;
  ActionReceiverClientInfo receiver;
  bool contextHasLocalizationInfo = false;
};

#endif  // TESSALY_CLIENTS_RECORDS_TRAY_NOTIFICATION_DATA_H_
