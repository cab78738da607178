// The count the host container shows on the application's dock icon; travels
// as the payload of "UpdateDock".
#ifndef TESSALY_CLIENTS_RECORDS_DOCK_DATA_H_
#define TESSALY_CLIENTS_RECORDS_DOCK_DATA_H_

#include <string>

class DockData {
 public:
  // showCount true, count 0.
  DockData();
  // Reads a <Dock> document. Every field is converted from its element, so an
  // absent element gives false / 0; a text that is not XML keeps the defaults.
  explicit DockData(const std::string& xml);

  // The record as a <Dock> document with showCount then count; the empty text
  // when the document cannot be built.
  std::string toXmlString() const;

  bool showCount = true;
  int count = 0;
};

#endif  // TESSALY_CLIENTS_RECORDS_DOCK_DATA_H_
