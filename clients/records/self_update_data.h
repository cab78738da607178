// The named arguments of a self update that the host container is to run;
// travels as the payload of "DoSelfUpdate".
#ifndef TESSALY_CLIENTS_RECORDS_SELF_UPDATE_DATA_H_
#define TESSALY_CLIENTS_RECORDS_SELF_UPDATE_DATA_H_

#include <map>
#include <string>

struct SelfUpdateData {
  std::map<std::string, std::string> arguments;
};

// A <SelfUpdateData> document holding one <arguments> element (also when the
// map is empty) with one <argument><key/><value/></argument> per entry in key
// order; the empty text when the document cannot be built or a field holds text XML cannot hold.
std::string serializeSelfUpdateData(const SelfUpdateData& data);

#endif  // TESSALY_CLIENTS_RECORDS_SELF_UPDATE_DATA_H_
