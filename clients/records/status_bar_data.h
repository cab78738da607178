// What the host container shows in its status bar: a message, a progress
// text, an image and an optional action; the payload of "ShowStatusBar".
#ifndef TESSALY_CLIENTS_RECORDS_STATUS_BAR_DATA_H_
#define TESSALY_CLIENTS_RECORDS_STATUS_BAR_DATA_H_

#include <string>

#include "clients/records/action_receiver_client_info.h"

class StatusBarData {
 public:
  enum class ImageType : int { none = 0, spinner = 1, pause = 2 };
  enum class ActionType : int { none = 0, pause = 1, resume = 2, text = 3 };

  // A record with every field at its default (no image, no action).
  StatusBarData();
  // Reads a <StatusBar> document; fields without an element keep their
  // defaults, and a text that is not XML leaves the whole record at defaults.
  explicit StatusBarData(const std::string& xml);

  // The record as a <StatusBar> document, every field written; the empty text
  // when the document cannot be built or a field holds text XML cannot hold.
  std::string toXmlString() const;

  // A text outside the table reads as none.
  static ImageType getImageTypeFromString(const std::string& text);
  static ActionType getActionTypeFromString(const std::string& text);
  // A value outside the enumeration writes "none".
  static std::string getStringOfImageType(ImageType type);
  static std::string getStringOfActionType(ActionType type);

  ImageType imageType = ImageType::none;
  std::string message;
  // Carried as given, never read as a number.
  std::string progress;
  ActionType actionType = ActionType::none;
  std::string actionText;
  ActionReceiverClientInfo receiver;
  std::string onActionMessage;
  std::string context;
};

#endif  // TESSALY_CLIENTS_RECORDS_STATUS_BAR_DATA_H_
