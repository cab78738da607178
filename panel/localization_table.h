// The panel's localized texts: the table of localization keys the panel
// carries, and the lookup every panel text goes through.
#ifndef TESSALY_PANEL_LOCALIZATION_TABLE_H_
#define TESSALY_PANEL_LOCALIZATION_TABLE_H_

#include <cstddef>
#include <string>

class TessalyAppBLMessageProcessor;

namespace TessalyUtils {

// A fixed table of the panel's, in its order: what the code that uses it and
// the tests of that code both read.
template <typename Row>
struct RowTable {
  const Row* first;
  const Row* last;
  const Row* begin() const { return first; }
  const Row* end() const { return last; }
  size_t size() const { return static_cast<size_t>(last - first); }
};

// The prefix of every key of the panel's localization table.
inline constexpr char kLocalizationKeyPrefix[] = "$$$/XELT/TessalyPanel/";

// One localization key and where its text is kept: a text member of the
// processor, or an entry of its localized-string map under `shortKey`.
struct LocalizationRow {
  std::string TessalyAppBLMessageProcessor::*member;  // null for map entries
  const char* shortKey;                               // null for members
  const char* resource;                               // the dictionaries' name
  const char* defaultText;                            // null: the key carries no "=" and no default
};

// The panel's localization table, in lookup order.
RowTable<LocalizationRow> localizationRows();

// The key the table's row is asked for: the prefix, the resource and, when
// the row has a default text, "=" and that text.
std::string localizationKey(const LocalizationRow& row);

// A copy of the text the process-wide processor's localization manager gives
// for `key` ("$$$/XELT/TessalyPanel/Resource=Default text"): the host's
// translation, else the default text, else the key itself. Never fails; the
// first lookup of a resource costs one request to the host, later ones none.
std::string getLocalizedData(const std::string& key);

}  // namespace TessalyUtils

#endif  // TESSALY_PANEL_LOCALIZATION_TABLE_H_
