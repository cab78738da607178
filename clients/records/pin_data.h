// A mark (none or error) on the navigation tab at an index; travels as the
// payload of "PinNavigationTab".
#ifndef TESSALY_CLIENTS_RECORDS_PIN_DATA_H_
#define TESSALY_CLIENTS_RECORDS_PIN_DATA_H_

#include <string>

class PinData {
 public:
  enum class PinType : int { none = 0, error = 1 };

  // type none, index -1.
  PinData();
  // Reads a <PinData> document. Every field is converted from its element, so
  // an absent element gives none / 0; a text that is not XML keeps the defaults.
  explicit PinData(const std::string& xml);

  // The record as a <PinData> document with type then index; the empty text
  // when the document cannot be built.
  std::string toXmlString() const;

  // "error" reads as error, any other text as none.
  static PinType getPinTypeFromString(const std::string& text);
  // A value outside the enumeration writes "none".
  static std::string getStringOfPinType(PinType type);

  PinType type = PinType::none;
  int index = -1;
};

#endif  // TESSALY_CLIENTS_RECORDS_PIN_DATA_H_
