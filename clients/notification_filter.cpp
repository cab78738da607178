#include "clients/notification_filter.h"

NotificationsFilter::NotificationsFilter(
    const std::map<std::string, std::string>& notificationPrefKeys, ExternalGatewayBase* gateway,
    const PrefsManagerClientInfo& info)
    : notificationPrefKeys(&notificationPrefKeys),
      prefs(std::make_unique<PrefsManagerWrapper>(gateway, info)) {}

bool NotificationsFilter::canShowNotification(std::string name) {
  auto found = notificationPrefKeys->find(name);
  if (found == notificationPrefKeys->end()) return false;
  std::string value;
  // An unset preference comes back as the default, so mapped notifications
  // show until the user turns them off.
  prefs->getValue(found->second, "1", value, false);
  return value == "1";
}
