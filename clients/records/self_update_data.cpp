#include "clients/records/self_update_data.h"

#include "clients/records/record_xml.h"

std::string serializeSelfUpdateData(const SelfUpdateData& data) {
  RecordXml::Writer writer("<SelfUpdateData/>");
  void* arguments = writer.addGroup("arguments");
  // Without the group every entry would land under the root instead.
  if (arguments != nullptr) {
    for (const auto& [key, value] : data.arguments) {
      void* argument = writer.addGroup("argument", arguments);
      if (argument == nullptr) continue;
      writer.addText("key", key, argument);
      writer.addText("value", value, argument);
    }
  }
  return writer.text();
}
