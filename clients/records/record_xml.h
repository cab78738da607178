// The XML form shared by the container's UI records: one root element with
// one text child per field, booleans as "true"/"false", enumerations through
// a table of texts.
#ifndef TESSALY_CLIENTS_RECORDS_RECORD_XML_H_
#define TESSALY_CLIENTS_RECORDS_RECORD_XML_H_

#include <cstddef>
#include <map>
#include <string>

#include "utils/xml_builder.h"
#include "utils/xml_parser.h"

namespace RecordXml {

// Builds a record document on the library's one document builder: a record
// travels whole or not at all. Once an append is refused (a text XML cannot
// hold), later appends are skipped and text() is empty: the container client
// then sends nothing and the command gives its failure result.
class Writer : public BriselUtils::XmlBuilder {
 public:
  // `rootLiteral` is the empty root, e.g. "<AlertData/>".
  using XmlBuilder::XmlBuilder;

  // Appends <name>value</name> under `parent` (the root when null); an empty
  // value still gives the element.
  void addText(const char* name, const std::string& value, void* parent = nullptr) {
    add(name, value, parent);
  }
  void addBool(const char* name, bool value, void* parent = nullptr);
  void addInt(const char* name, int value, void* parent = nullptr);
  // Appends an element without text and returns it (null when not made).
  void* addGroup(const char* name, void* parent = nullptr) { return add(name, "", parent); }
  // Appends <key>value</key> under the root for each entry, in key order;
  // an entry whose key cannot name an element is left out.
  void addEntries(const std::map<std::string, std::string>& entries);
};

// Reads fields of a record document; every lookup on a text that is not XML
// finds nothing.
class Reader {
 public:
  explicit Reader(const std::string& xml);

  // False when the text is not XML.
  bool ok() const { return mOk; }

  // Assigns the string value of the first node the query selects; leaves
  // `field` unchanged when there is none.
  void readText(const std::string& query, std::string& field);
  // The string value of the first node selected, or the empty text.
  std::string textOf(const std::string& query);
  // True exactly when the selected element's text is "true".
  bool boolOf(const std::string& query) { return textOf(query) == "true"; }

  BriselUtils::XMLParser& parser() { return mParser; }

 private:
  BriselUtils::XMLParser mParser;
  bool mOk = false;
};

// One row of an enumeration's text table.
template <typename Enum>
struct EnumText {
  Enum value;
  const char* text;
};

// The text of `value`, or `fallback` for a value the table does not hold.
template <typename Enum, size_t N>
const char* EnumToText(const EnumText<Enum> (&table)[N], Enum value, const char* fallback) {
  for (const EnumText<Enum>& row : table) {
    if (row.value == value) return row.text;
  }
  return fallback;
}

// The value whose text equals `text` exactly, or `fallback`.
template <typename Enum, size_t N>
Enum EnumFromText(const EnumText<Enum> (&table)[N], const std::string& text, Enum fallback) {
  for (const EnumText<Enum>& row : table) {
    if (text == row.text) return row.value;
  }
  return fallback;
}

}  // namespace RecordXml

#endif  // TESSALY_CLIENTS_RECORDS_RECORD_XML_H_
