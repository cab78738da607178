// The container's UI records and the answers of the container and
// command-centre clients. A record read from the input is written, read back
// and written again: the two texts must be equal, and what is written must
// parse. Fields set from the input must either be written whole or make the
// write fail with the empty text. The clients' requests are answered with the
// input, and every document the container client sends must parse.
//
// Input: the first byte picks the surface, the rest is its text; where a
// surface takes several texts they are fields (see fuzz_input.h).
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "clients/cmd_cntr_client.h"
#include "clients/container_client.h"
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
#include "fuzz/fuzz_input.h"
#include "plugin/external_gateway.h"
#include "testing/fake_host.h"
#include "utils/xml_parser.h"

namespace {

using fuzzing::fail;
using fuzzing::FuzzInput;
using testhost::FakeHost;

const char kContainerID[] = "Q7Container_BL";

bool parses(const std::string& text) {
  BriselUtils::XMLParser parser;
  return parser.initWithXMLString(text);
}

void checkWritten(const std::string& written) {
  if (!written.empty() && !parses(written)) fail("a record wrote text that does not parse");
}

// A header bar reads every child of its root into its free data, its named
// fields' own elements included, and writes the data before the fields; so
// its text settles after one read: the second write is the stable one.
template <typename Record>
constexpr int kUnstableWrites = 0;
template <>
constexpr int kUnstableWrites<HeaderBarData> = 1;

template <typename Record>
void roundTrip(const Record& record) {
  std::string written = record.toXmlString();
  checkWritten(written);
  for (int i = 0; i < kUnstableWrites<Record> && !written.empty(); ++i) {
    written = Record(written).toXmlString();
    checkWritten(written);
  }
  if (written.empty()) return;
  const std::string again = Record(written).toXmlString();
  if (again != written) {
    std::fprintf(stderr, "first written:\n%s\nthen:\n%s\n", written.c_str(), again.c_str());
    fail("a record read back from its own text writes different text");
  }
}

template <typename Record>
void fromText(const std::string& text) {
  roundTrip(Record(text));
}

// The record read from the first field, its receiver's texts then set from
// the next three.
template <typename Record>
void withReceiver(FuzzInput& input) {
  Record record(input.field());
  record.receiver.id = input.field();
  record.receiver.version = input.field();
  record.receiver.instanceId = input.field();
  roundTrip(record);
}

void alertFields(FuzzInput& input) {
  AlertData record(input.field());
  std::string* fields[] = {&record.titleText,  &record.alertText, &record.onActionMessage,
                           &record.context,    &record.okText,    &record.cancelText,
                           &record.receiver.id};
  for (std::string* field : fields) *field = input.field();
  roundTrip(record);
  const std::string written = record.toXmlString();
  if (written.empty()) return;
  const AlertData read(written);
  const std::string* readFields[] = {&read.titleText,  &read.alertText, &read.onActionMessage,
                                     &read.context,    &read.okText,    &read.cancelText,
                                     &read.receiver.id};
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (*fields[i] != *readFields[i]) fail("a written record lost or changed a field's text");
  }
}

void serialisedOnly(FuzzInput& input) {
  QDMJumpUrlData jump;
  std::string* fields[] = {&jump.clientId,
                           &jump.redirectURI,
                           &jump.scope,
                           &jump.responseType,
                           &jump.proxyUserName,
                           &jump.proxyPassword,
                           &jump.errorHandlingEnabled};
  for (std::string* field : fields) *field = input.field();
  checkWritten(serializeJumpUrlData(jump));

  SelfUpdateData update;
  while (!input.done()) {
    const std::string key = input.field();
    update.arguments[key] = input.field();
  }
  checkWritten(serializeSelfUpdateData(update));
}

// Every request the clients send in answer to the host's replies.
void clients(const std::string& reply) {
  FakeHost host;
  host.answer(kContainerID, "", reply);
  host.answer("", "", reply);
  ExternalGatewayBase gateway;
  gateway.registerHost(host.table());

  ContainerClient container({"TessalyPanel_BL", "1.0", "fuzz-panel", kContainerID, "1.0"},
                            &gateway);
  std::string profile;
  container.getProfileDataXml(profile);
  ProxyCredentials credentials;
  container.getProxyCredentials(credentials);
  parseProxyCredentials(credentials, reply);
  container.isOfflineMode();
  container.showPII();
  container.launchQDMJumpUrl(reply);
  QDMJumpUrlData jump;
  jump.redirectURI = reply;
  container.openQDMJumpUrl(jump);
  AlertData alert(reply);
  container.showAlert(alert);
  StatusBarData status(reply);
  container.showStatusBar(status);
  TrayNotificationData tray(reply);
  container.showTrayNotification(tray, true);
  container.doHostFileSanityCheckAndShowErrorIfAny(reply);

  CmdCntrClient commandCentre(&gateway, CmdCntrClientInfo{});
  commandCentre.getAppPath("fuzz.app");
  commandCentre.isAppInstalled("fuzz.app");
  commandCentre.isAppRunning("fuzz.app");
  commandCentre.getProcessId("fuzz.app");
  commandCentre.launchApp("fuzz.app", true, reply, false);
  commandCentre.sendMessageToCmdCntr("fuzz.message", reply, "fuzz", "1.0", "");

  // The container's commands carry documents; the command centre's carry
  // plain texts such as an application's specifier. Some commands pass the
  // reply on as it is, as far as a C text holds it: up to its first NUL.
  const std::string passedOn(reply.c_str());
  for (const hosting::HostMessage& message : host.messagesTo(kContainerID)) {
    const bool document = !message.xmlData.empty() && message.xmlData[0] == '<';
    if (document && message.xmlData != passedOn && !parses(message.xmlData)) {
      std::fprintf(stderr, "%s:\n%s\n", message.message.c_str(), message.xmlData.c_str());
      fail("a client sent a payload that does not parse");
    }
  }
  if (host.badFrees() != 0) fail("a reply was freed twice or was never handed out");
  if (host.outstandingReplies() != 0) fail("a reply handed to a client was never freed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  FuzzInput fields(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  switch (data[0] % 16) {
    case 0:
      fromText<AlertData>(text);
      break;
    case 1:
      fromText<AlertWithListData>(text);
      break;
    case 2:
      fromText<StatusBarData>(text);
      break;
    case 3:
      fromText<NotificationIconData>(text);
      break;
    case 4:
      fromText<DockData>(text);
      break;
    case 5:
      fromText<PinData>(text);
      break;
    case 6:
      fromText<HeaderBarData>(text);
      break;
    case 7:
      fromText<TrayNotificationData>(text);
      break;
    case 8:
      withReceiver<AlertData>(fields);
      break;
    case 9:
      withReceiver<AlertWithListData>(fields);
      break;
    case 10:
      withReceiver<StatusBarData>(fields);
      break;
    case 11:
      withReceiver<TrayNotificationData>(fields);
      break;
    case 12:
      alertFields(fields);
      break;
    case 13:
      serialisedOnly(fields);
      break;
    default:
      clients(text);
      break;
  }
  return 0;
}
