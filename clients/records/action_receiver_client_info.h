// The applet that receives a UI record's action message when the user acts on
// the element the container shows.
#ifndef TESSALY_CLIENTS_RECORDS_ACTION_RECEIVER_CLIENT_INFO_H_
#define TESSALY_CLIENTS_RECORDS_ACTION_RECEIVER_CLIENT_INFO_H_

#include <string>

#include "clients/records/record_xml.h"

// Identity of the receiving applet; filled by assignment.
class ActionReceiverClientInfo {
 public:
  std::string id;
  std::string version;
  std::string instanceId;

  bool operator==(const ActionReceiverClientInfo& other) const {
    return id == other.id && version == other.version && instanceId == other.instanceId;
  }
  bool operator!=(const ActionReceiverClientInfo& other) const { return !(*this == other); }
};

// Appends <ActionReceiverClientInfo> with the children id, version and
// instanceId under `parent` (the root when null); nothing when the writer
// holds no document.
void appendActionReceiverClientInfo(RecordXml::Writer& writer,
                                    const ActionReceiverClientInfo& receiver,
                                    void* parent = nullptr);

// Takes each of the three texts from the first
// "//ActionReceiverClientInfo/<field>" anywhere in the document, whatever the
// root; a field without a match is left unchanged.
void readActionReceiverClientInfo(RecordXml::Reader& reader, ActionReceiverClientInfo& receiver);

#endif  // TESSALY_CLIENTS_RECORDS_ACTION_RECEIVER_CLIENT_INFO_H_
