// The host container's notification icon with an optional count; travels as
// the payload of "ChangeNotificationIcon".
#ifndef TESSALY_CLIENTS_RECORDS_NOTIFICATION_ICON_DATA_H_
#define TESSALY_CLIENTS_RECORDS_NOTIFICATION_ICON_DATA_H_

#include <string>

class NotificationIconData {
 public:
  // A type of its own, unrelated to the tray notification's icon type.
  enum class NotificationIconType : int {
    sync = 0,
    syncerror = 1,
    syncpaused = 2,
    offline = 3,
    normal = 4,
  };

  // iconType normal, showCount false, count 0.
  NotificationIconData();
  // Reads a <NotificationIconData> document. Every field is converted from its
  // element, so an absent element gives normal / false / 0; a text that is not
  // XML keeps the defaults.
  explicit NotificationIconData(const std::string& xml);

  // The record as a <NotificationIconData> document with iconType, showCount,
  // count; the empty text when the document cannot be built.
  std::string toXmlString() const;

  // "sync", "syncerror", "syncpaused" and "offline" read as themselves, any
  // other text as normal.
  static NotificationIconType getIconTypeFromString(const std::string& text);
  // A value outside the enumeration writes "normal".
  static std::string getStringOfIconType(NotificationIconType type);

  NotificationIconType iconType = NotificationIconType::normal;
  bool showCount = false;
  int count = 0;
};

#endif  // TESSALY_CLIENTS_RECORDS_NOTIFICATION_ICON_DATA_H_
