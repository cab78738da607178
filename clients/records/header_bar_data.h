// The panel's header bar in the host container: progress text, an optional
// button, a state, a glow and a colour, plus free key/value data; travels as
// the payload of "ShowHeaderBar".
#ifndef TESSALY_CLIENTS_RECORDS_HEADER_BAR_DATA_H_
#define TESSALY_CLIENTS_RECORDS_HEADER_BAR_DATA_H_

#include <map>
#include <string>

class HeaderBarData {
 public:
  // Texts empty, flags false, numbers 0, no data.
  HeaderBarData();
  // Reads a <HeaderBar> document: `data` becomes every child element of the
  // root (name to text, the named fields' own elements included), then each
  // named field is read from its element. Absent elements leave the texts
  // empty and give false / 0; a text that is not XML keeps the defaults.
  explicit HeaderBarData(const std::string& xml);

  // The record as a <HeaderBar> document: the `data` entries in key order,
  // then progress, showButton, buttonText, glowIcon, color, headerBarState.
  // Entries whose key is not an XML name without a prefix are left out. The
  // empty text when the document cannot be built or a text cannot be written.
  std::string toXmlString() const;

  // The value stored under `key`, or an empty text that lives as long as the
  // program.
  const std::string& getData(const std::string& key) const;
  // True when `data` holds a non-empty "actionMessage".
  bool hasActionReceiver() const;

  std::string progress;
  bool showButton = false;
  std::string buttonText;
  // One of 0 to 3; any other value is written as "0".
  int headerBarState = 0;
  std::map<std::string, std::string> data;
  bool glowIcon = false;
  int color = 0;
};

#endif  // TESSALY_CLIENTS_RECORDS_HEADER_BAR_DATA_H_
