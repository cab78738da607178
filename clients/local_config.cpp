// The local configuration file of PrefsManagerWrapper (declared in
// prefs_manager_wrapper.h): its namespaces, properties and host redirections,
// read once when the wrapper is made.
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "clients/prefs_manager_wrapper.h"
#include "utils/string_utils.h"
#include "utils/xml_parser.h"

namespace {

// A configuration nested inside a property or a link is part of that one's
// text, not one of its own: read again at each level, it would keep another
// copy of everything inside it per level, memory of the file's size times the
// depth of the nesting.
constexpr const char* kNamespacesQuery =
    "//Q7Config/config/namespace[not(ancestor::namespace[parent::config/parent::Q7Config])]";
constexpr const char* kHostRedirectionsQuery =
    "//Q7Config/redirections/hostRedirections"
    "[not(ancestor::link[parent::hostRedirections/parent::redirections/parent::Q7Config])]";
constexpr const char* kSchemeSeparator = "://";

std::string attributeOrEmpty(BriselUtils::XMLParser& parser, void* node, const char* name,
                             bool* present = nullptr) {
  std::map<std::string, std::string> attributes = parser.getAttrsMapOfNode(node);
  auto found = attributes.find(name);
  if (present != nullptr) *present = found != attributes.end();
  return found != attributes.end() ? found->second : std::string();
}

// For positions 1 to `count`, the string value of the first node in document
// order that `query` selects among the children of the links at that
// position; none where it selects no such node.
std::vector<std::optional<std::string>> firstValueAtEachPosition(
    BriselUtils::XMLParser& config, const std::string& query,
    const std::unordered_map<void*, int>& positionOfField, int count) {
  std::vector<std::optional<std::string>> values(static_cast<size_t>(count) + 1);
  int nodeCount = 0;
  void* nodes = config.getNodeListForXQuery(query, &nodeCount);
  for (int i = 0; i < nodeCount; ++i) {
    const auto found = positionOfField.find(config.getNodeAtIndexFromNodeList(nodes, i));
    if (found == positionOfField.end()) continue;
    std::optional<std::string>& value = values[static_cast<size_t>(found->second)];
    if (value) continue;
    value.emplace();
    config.getNodeValueAtIndexFromNodeList(nodes, i, *value);
  }
  return values;
}

}  // namespace

bool PrefsManagerWrapper::initLocalConfig() {
  std::string answer;
  if (!getXeltConfigXmlPath(answer)) return false;

  BriselUtils::XMLParser answerDocument;
  std::string path;
  if (!answerDocument.initWithXMLString(answer)) return false;
  if (!answerDocument.stringValueForXQuery("//output", path) || path.empty()) return false;

  BriselUtils::XMLParser config;
  if (!config.initWithXMLPath(path)) return false;
  readNamespaces(config);
  readHostRedirections(config);
  return true;
}

void PrefsManagerWrapper::readNamespaces(BriselUtils::XMLParser& config) {
  int count = 0;
  void* list = config.getNodeListForXQuery(kNamespacesQuery, &count);
  for (int i = 0; i < count; ++i) {
    void* element = config.getNodeAtIndexFromNodeList(list, i);
    bool named = false;
    std::string name = attributeOrEmpty(config, element, "name", &named);
    if (!named) continue;
    int childCount = 0;
    void* children = config.getChildrenNodeList(element, &childCount);
    if (childCount == 0) continue;
    // A later namespace of the same name adds to the first one's properties.
    std::map<std::string, Property>& properties = namespaces[name];
    for (int j = 0; j < childCount; ++j) {
      void* element = config.getNodeAtIndexFromNodeList(children, j);
      Property property;
      if (!config.getNodeXMLString(element, property.xmlText) || property.xmlText.empty()) {
        continue;
      }
      config.getNodeValueAtIndexFromNodeList(children, j, property.text);
      properties.emplace(attributeOrEmpty(config, element, "name"), std::move(property));
    }
  }
}

// A link's `from` and `to` are those of the first `link` at its position,
// counted among the links of each hostRedirections element, that has one:
// the first node that the positional query "link[i]/from" selects. Found by
// walking each selected node once; a positional query per link would cost
// time quadratic in the number of links.
void PrefsManagerWrapper::readHostRedirections(BriselUtils::XMLParser& config) {
  const std::string linksQuery = std::string(kHostRedirectionsQuery) + "/link";
  int count = 0;
  void* links = config.getNodeListForXQuery(linksQuery, &count);
  if (links == nullptr || count <= 0) return;
  std::unordered_set<void*> selected;
  for (int i = 0; i < count; ++i) selected.insert(config.getNodeAtIndexFromNodeList(links, i));

  // The position, from 1, of the link that holds each child of a link.
  std::unordered_map<void*, int> positionOfField;
  int parentCount = 0;
  void* parents = config.getNodeListForXQuery(kHostRedirectionsQuery, &parentCount);
  for (int p = 0; p < parentCount; ++p) {
    int childCount = 0;
    void* children =
        config.getChildrenNodeList(config.getNodeAtIndexFromNodeList(parents, p), &childCount);
    int position = 0;
    for (int c = 0; c < childCount; ++c) {
      void* link = config.getNodeAtIndexFromNodeList(children, c);
      if (selected.count(link) == 0) continue;
      ++position;
      int fieldCount = 0;
      void* fields = config.getChildrenNodeList(link, &fieldCount);
      for (int f = 0; f < fieldCount; ++f) {
        positionOfField.emplace(config.getNodeAtIndexFromNodeList(fields, f), position);
      }
    }
  }

  const std::vector<std::optional<std::string>> from =
      firstValueAtEachPosition(config, linksQuery + "/from", positionOfField, count);
  const std::vector<std::optional<std::string>> to =
      firstValueAtEachPosition(config, linksQuery + "/to", positionOfField, count);
  for (int i = 1; i <= count; ++i) {
    if (!from[i] || !to[i] || from[i]->empty() || to[i]->empty()) continue;
    hostRedirections.emplace(*from[i], *to[i]);
  }
}

const PrefsManagerWrapper::Property* PrefsManagerWrapper::findProperty(
    const std::string& ns, const std::string& property) const {
  auto space = namespaces.find(ns);
  if (space == namespaces.end()) return nullptr;
  auto found = space->second.find(property);
  return found != space->second.end() ? &found->second : nullptr;
}

std::string PrefsManagerWrapper::getNamespaceProperty(const std::string& ns,
                                                      const std::string& property,
                                                      const char* defaultValue) {
  const Property* found = findProperty(ns, property);
  if (found != nullptr) return found->xmlText;
  return defaultValue != nullptr ? std::string(defaultValue) : std::string();
}

std::string PrefsManagerWrapper::getNamespacePropertyText(const std::string& ns,
                                                          const std::string& property,
                                                          const char* defaultValue) {
  const Property* found = findProperty(ns, property);
  if (found != nullptr) return found->text;
  return defaultValue != nullptr ? std::string(defaultValue) : std::string();
}

std::string PrefsManagerWrapper::getProtocolFromURL(const std::string& url) {
  if (url.empty()) return std::string();
  std::string::size_type separator = url.find(kSchemeSeparator);
  if (separator == std::string::npos) return "http://";
  return url.substr(0, separator + std::char_traits<char>::length(kSchemeSeparator));
}

std::string PrefsManagerWrapper::getHostNameWithPortFromURL(const std::string& url) {
  if (url.empty()) return std::string();
  std::string::size_type separator = url.find(kSchemeSeparator);
  std::string rest = separator == std::string::npos
                         ? url
                         : url.substr(separator + std::char_traits<char>::length(kSchemeSeparator));
  return rest.substr(0, rest.find('/'));
}

std::string PrefsManagerWrapper::getRedirectionUrl(const std::string& url) {
  if (url.empty()) return std::string();
  std::string::size_type queryStart = url.find('?');
  std::string base = url.substr(0, queryStart);
  std::string query = queryStart == std::string::npos ? std::string() : url.substr(queryStart);

  auto whole = hostRedirections.find(base);
  if (whole != hostRedirections.end()) return whole->second + query;

  const std::string host = getHostNameWithPortFromURL(url);
  for (const std::string& key : {getProtocolFromURL(url) + host, host}) {
    auto found = hostRedirections.find(key);
    if (found == hostRedirections.end()) continue;
    std::string rewritten = url;
    StringUtils::Replace(rewritten, key, found->second);
    return rewritten;
  }
  return url;
}
