#include "clients/records/action_receiver_client_info.h"

void appendActionReceiverClientInfo(RecordXml::Writer& writer,
                                    const ActionReceiverClientInfo& receiver, void* parent) {
  void* group = writer.addGroup("ActionReceiverClientInfo", parent);
  // Without the group the children would land under the root instead.
  if (group == nullptr) return;
  writer.addText("id", receiver.id, group);
  writer.addText("version", receiver.version, group);
  writer.addText("instanceId", receiver.instanceId, group);
}

void readActionReceiverClientInfo(RecordXml::Reader& reader, ActionReceiverClientInfo& receiver) {
  reader.readText("//ActionReceiverClientInfo/id", receiver.id);
  reader.readText("//ActionReceiverClientInfo/version", receiver.version);
  reader.readText("//ActionReceiverClientInfo/instanceId", receiver.instanceId);
}
