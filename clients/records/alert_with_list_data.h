// An alert the host container shows with a list of message rows under its
// heading; the payload of "ShowAlertWithList".
#ifndef TESSALY_CLIENTS_RECORDS_ALERT_WITH_LIST_DATA_H_
#define TESSALY_CLIENTS_RECORDS_ALERT_WITH_LIST_DATA_H_

#include <string>
#include <vector>

#include "clients/records/action_receiver_client_info.h"

class AlertWithListData {
 public:
  // `float_` stands for the presentation written "float", a C++ keyword.
  enum class AlertType : int { float_ = 0, modal = 1, modal_noTitle = 2, modal_noTitle_float = 3 };
  // There is no value 3: App is 4.
  enum class AlertWithListIconType : int { AppsError = 0, FontsError = 1, FilesError = 2, App = 4 };
  enum class AlertTextIcon : int { none = 0, warning = 1 };

  // One row of the list.
  struct MessageDetails {
    std::string heading;
    std::string subHeading;
    std::string linkText;
    std::string context;
    std::string onActionMessage;
    AlertTextIcon iconType = AlertTextIcon::none;
  };

  // A record with every field at its default (modal, AppsError, no rows).
  AlertWithListData();
  // Reads an <AlertWithList> document, rows included; fields without an
  // element keep their defaults, and a text that is not XML leaves the whole
  // record at defaults with no rows.
  explicit AlertWithListData(const std::string& xml);

  // The record as an <AlertWithList> document, every field and row written;
  // the empty text when the document cannot be built or a field holds text XML cannot hold.
  std::string toXmlString() const;

  // Appends a copy of `row` at the end of `messages`.
  void addMessageDetails(const MessageDetails& row);

  // A text outside the table reads as modal.
  static AlertType getAlertTypeFromString(const std::string& text);
  // A text outside the table reads as AppsError.
  static AlertWithListIconType getIconTypeFromString(const std::string& text);
  // "none" reads as none, any other text (the empty one too) as warning.
  static AlertTextIcon getIconTextTypeFromString(const std::string& text);
  // Values outside an enumeration write "modal", "AppsError" and "warning".
  static std::string getStringOfAlertType(AlertType type);
  static std::string getStringOfIconType(AlertWithListIconType type);
  static std::string getStringOfIconTextType(AlertTextIcon type);

  AlertType type = AlertType::modal;
  std::string title;
  std::string heading;
  std::string subHeading;
  std::string picture;
  AlertWithListIconType iconType = AlertWithListIconType::AppsError;
  std::string onActionMessage;
  std::string context;
  bool sendViaMainThread = false;
  std::string okText;
  std::string cancelText;
  std::string tertiatyButtonText;
  std::string linkText;
  ActionReceiverClientInfo receiver;
  std::vector<MessageDetails> messages;
};

#endif  // TESSALY_CLIENTS_RECORDS_ALERT_WITH_LIST_DATA_H_
