// The status bar the container's native UI shows while the shared libraries
// are being synchronised.
#include <string>

#include "clients/container_client.h"
#include "panel/tessaly_app_bl_message_processor.h"

ProcessMessageOutput TessalyAppBLMessageProcessor::ShowMoodshelfSyncStatusBar(const std::string&) {
  StatusBarData bar;
  bar.imageType = StatusBarData::ImageType::spinner;
  bar.message = moodshelfSyncStatusBarMessage;
  bar.actionType = StatusBarData::ActionType::none;
  ContainerClient client(containerClientInfo("Q7Container_UINative"), getExternalGateway());
  client.showStatusBar(bar);
  return "Success";
}

// Sent also when no bar was shown: whether one shows is the container's to know.
ProcessMessageOutput TessalyAppBLMessageProcessor::HideMoodshelfSyncStatusBar(const std::string&) {
  ContainerClient client(containerClientInfo("Q7Container_UINative"), getExternalGateway());
  client.hideStatusBar();
  return "Success";
}
