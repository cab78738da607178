// A message as the simulator keeps it: the host's message record.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_HOST_MESSAGE_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_HOST_MESSAGE_H_

#include "tools/hosting/host_message.h"

namespace hostsim {

using HostMessage = hosting::HostMessage;

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_HOST_MESSAGE_H_
