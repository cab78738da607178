#include "tools/host_simulator/preference_store.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/host_simulator/input_file.h"
#include "tools/host_simulator/xml_text.h"
#include "utils/file_utils.h"

namespace hostsim {

bool PreferenceStore::load(const std::string& path, std::string& error) {
  if (access(path.c_str(), F_OK) != 0 && errno == ENOENT) return true;
  std::string bytes;
  if (!ReadInputFile(path, "preferences file", bytes, error)) return false;
  std::string parseError;
  int line = 0;
  XmlDocPtr doc = ParseXml(bytes, parseError, line);
  if (doc == nullptr) {
    error = path + (line > 0 ? ":" + std::to_string(line) : "") +
            ": not a preferences file: " + parseError;
    return false;
  }
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (NodeName(root) != "preferences") {
    error = path + ":" + std::to_string(xmlGetLineNo(root)) +
            ": the root element of a preferences file must be <preferences>";
    return false;
  }
  for (xmlNode* pref = root->children; pref != nullptr; pref = pref->next) {
    if (pref->type != XML_ELEMENT_NODE) continue;
    if (NodeName(pref) != "pref" || !HasAttribute(pref, "appID") || !HasAttribute(pref, "key")) {
      error = path + ":" + std::to_string(xmlGetLineNo(pref)) +
              ": expected <pref appID=\"...\" key=\"...\">value</pref>";
      return false;
    }
    const Key key{NodeAttribute(pref, "appID"), NodeAttribute(pref, "key")};
    current[key] = NodeText(pref);
    persisted[key] = NodeText(pref);
  }
  return true;
}

std::string PreferenceStore::persistedXml() const {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n";
  for (const auto& [key, value] : persisted) {
    xml += "  <pref appID=\"" + EscapeXml(key.first) + "\" key=\"" + EscapeXml(key.second) + "\">" +
           EscapeXml(value) + "</pref>\n";
  }
  return xml + "</preferences>\n";
}

bool PreferenceStore::save(const std::string& path, std::string& error) const {
  const std::string xml = persistedXml();
  errno = 0;
  if (!BriselUtils::FileUtils::CreateFileWithContentAtPath(path, xml, nullptr)) {
    error = path + ": cannot write the preferences file" +
            (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return true;
}

void PreferenceStore::seed(const std::string& appID, const std::string& key,
                           const std::string& value) {
  current[{appID, key}] = value;
}

void PreferenceStore::set(const std::string& appID, const std::string& key,
                          const std::string& value, bool persist) {
  current[{appID, key}] = value;
  if (persist) persisted[{appID, key}] = value;
}

bool PreferenceStore::get(const std::string& appID, const std::string& key,
                          std::string& value) const {
  const auto found = current.find({appID, key});
  if (found == current.end()) return false;
  value = found->second;
  return true;
}

}  // namespace hostsim
