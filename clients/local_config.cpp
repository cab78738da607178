#include <string>

#include "clients/prefs_manager_wrapper.h"
#include "utils/string_utils.h"
#include "utils/xml_parser.h"

namespace {

constexpr const char* kNamespacesQuery = "//Q7Config/config/namespace";
constexpr const char* kLinksQuery = "//Q7Config/redirections/hostRedirections/link";
constexpr const char* kSchemeSeparator = "://";

std::string attributeOrEmpty(BriselUtils::XMLParser& parser, void* node, const char* name,
                             bool* present = nullptr) {
  std::map<std::string, std::string> attributes = parser.getAttrsMapOfNode(node);
  auto found = attributes.find(name);
  if (present != nullptr) *present = found != attributes.end();
  return found != attributes.end() ? found->second : std::string();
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
    std::map<std::string, std::string>& properties = namespaces[name];
    for (int j = 0; j < childCount; ++j) {
      void* property = config.getNodeAtIndexFromNodeList(children, j);
      std::string text;
      if (!config.getNodeXMLString(property, text) || text.empty()) continue;
      properties.emplace(attributeOrEmpty(config, property, "name"), text);
    }
  }
}

void PrefsManagerWrapper::readHostRedirections(BriselUtils::XMLParser& config) {
  int count = 0;
  config.getNodeListForXQuery(kLinksQuery, &count);
  // Positions count the links of each hostRedirections element, so the links
  // beyond the first such element's are reached only through their position.
  for (int i = 1; i <= count; ++i) {
    const std::string link = std::string(kLinksQuery) + "[" + std::to_string(i) + "]";
    std::string from;
    std::string to;
    bool haveFrom = config.stringValueForXQuery(link + "/from", from);
    bool haveTo = config.stringValueForXQuery(link + "/to", to);
    if (!haveFrom || !haveTo || from.empty() || to.empty()) continue;
    hostRedirections.emplace(from, to);
  }
}

std::string PrefsManagerWrapper::getNamespaceProperty(const std::string& ns,
                                                      const std::string& property,
                                                      const char* defaultValue) {
  auto space = namespaces.find(ns);
  if (space != namespaces.end()) {
    auto found = space->second.find(property);
    if (found != space->second.end()) return found->second;
  }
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
