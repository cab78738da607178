// Decides whether a named notification may be shown: only when the caller's
// table maps it to a preference key whose value in the host's preferences is
// "1".
#ifndef TESSALY_CLIENTS_NOTIFICATION_FILTER_H_
#define TESSALY_CLIENTS_NOTIFICATION_FILTER_H_

#include <map>
#include <memory>
#include <string>

#include "clients/prefs_manager_wrapper.h"

class NotificationsFilter {
 public:
  // Keeps the address of `notificationPrefKeys` (not copied; it must outlive
  // the filter) and creates an own preferences client from `gateway` and
  // `info`. Sends nothing.
  NotificationsFilter(const std::map<std::string, std::string>& notificationPrefKeys,
                      ExternalGatewayBase* gateway, const PrefsManagerClientInfo& info);
  // A temporary table would be gone before the first question.
  NotificationsFilter(const std::map<std::string, std::string>&& notificationPrefKeys,
                      ExternalGatewayBase* gateway, const PrefsManagerClientInfo& info) = delete;
  NotificationsFilter(const NotificationsFilter&) = delete;
  NotificationsFilter& operator=(const NotificationsFilter&) = delete;

  // True exactly when `name` is in the table and the service answers "1" for
  // its key (asked with the default "1"). False, nothing sent, for a name not
  // in the table.
  bool canShowNotification(std::string name);

 private:
  const std::map<std::string, std::string>* notificationPrefKeys;
  std::unique_ptr<PrefsManagerWrapper> prefs;
};

#endif  // TESSALY_CLIENTS_NOTIFICATION_FILTER_H_
