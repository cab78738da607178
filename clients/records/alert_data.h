// An alert the host container shows, with the message it sends back when the
// user acts on it; travels as the payload of "ShowAlert" and
// "ShowContinueOfflineBar".
#ifndef TESSALY_CLIENTS_RECORDS_ALERT_DATA_H_
#define TESSALY_CLIENTS_RECORDS_ALERT_DATA_H_

#include <string>

#include "clients/records/action_receiver_client_info.h"

class AlertData {
 public:
  enum class AlertIconType : int { warn = 0, panel = 1 };
  enum class ScrimType : int {
    modal = 0,
    hide_modal = 1,
    hide_no_network = 2,
    no_network = 3,
    signin = 4,
    generic = 5,
    no_network_retryafter = 6,
  };

  // A record with every field at its default (scrim no_network, icon panel).
  AlertData();
  // Reads an <AlertData> document; fields without an element keep their
  // defaults, and a text that is not XML leaves the whole record at defaults.
  explicit AlertData(const std::string& xml);

  // The record as an <AlertData> document, every field written; the empty
  // text when the document cannot be built or a field holds text XML cannot hold.
  std::string toXmlString() const;

  // "warn" reads as warn, any other text as panel.
  static AlertIconType getAlertIconTypeFromString(const std::string& text);
  // A text outside the table reads as no_network.
  static ScrimType getScrimTypeFromString(const std::string& text);
  // A value outside the enumeration writes "panel".
  static std::string getStringOfAlertIconType(AlertIconType type);
  // A value outside the enumeration writes "no_network".
  static std::string getStringOfScrimType(ScrimType type);

  ScrimType visibilityState = ScrimType::no_network;
  bool showIcon = false;
  AlertIconType iconType = AlertIconType::panel;
  std::string titleText;
  std::string alertText;
  bool isModal = false;
  std::string onActionMessage;
  std::string context;
  std::string okText;
  std::string cancelText;
  ActionReceiverClientInfo receiver;
};

#endif  // TESSALY_CLIENTS_RECORDS_ALERT_DATA_H_
