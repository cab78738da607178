// Test support: the panel's localization table read for checking the
// localized texts and the Init payload, and a localization extension that
// answers every key.
#ifndef TESSALY_PANEL_LOCALIZATION_TABLE_TEST_SUPPORT_H_
#define TESSALY_PANEL_LOCALIZATION_TABLE_TEST_SUPPORT_H_

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "panel/localization_table.h"
#include "panel/panel_xml.h"
#include "panel/tessaly_app_bl_message_processor.h"
#include "testing/fake_host.h"
#include "testing/xml_children.h"

namespace paneltest {

using LocalizationRow = TessalyUtils::LocalizationRow;

// The full key of a row, as the dictionaries know it.
inline std::string FullKey(const LocalizationRow& row) {
  return TessalyUtils::kLocalizationKeyPrefix + std::string(row.resource);
}

// What the row's text holds when the dictionaries do not know the resource.
inline std::string Fallback(const LocalizationRow& row) {
  return row.defaultText ? row.defaultText : FullKey(row);
}

inline std::string Label(const LocalizationRow& row) {
  return row.shortKey ? row.shortKey : row.resource;
}

inline const LocalizationRow& RowFor(std::string TessalyAppBLMessageProcessor::*member) {
  const auto rows = TessalyUtils::localizationRows();
  return *std::find_if(rows.begin(), rows.end(),
                       [member](const LocalizationRow& row) { return row.member == member; });
}

// A translation full of markup, so that a payload carrying it unescaped shows.
inline std::string Translated(const std::string& fullKey) {
  return "<b>" + fullKey + "</b> & \"more\"";
}

// Makes the host's localization extension answer every key with Translated()
// and keeps the full keys it was asked for in `asked`.
inline void AnswerLocalizationRequests(testhost::FakeHost& host, std::vector<std::string>* asked) {
  host.answerWith("LocManager_CoreExt", "LocalizeData", [asked](const hosting::HostMessage& m) {
    const std::string key = testhost::ValueAt(m.xmlData, "/localize/localizeData/data");
    if (asked) asked->push_back(key);
    std::string answer;
    TessalyUtils::BuildRequestXml("<localizedData/>", {{"data", Translated(key)}}, answer);
    return std::optional<std::string>(answer);
  });
}

}  // namespace paneltest

#endif  // TESSALY_PANEL_LOCALIZATION_TABLE_TEST_SUPPORT_H_
