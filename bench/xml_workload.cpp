#include "bench/xml_workload.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <time.h>

#include "bench/heap_counter.h"
#include "utils/xml_parser.h"

namespace benchxml {
namespace {

const char* const kFieldQueries[] = {"//action",    "//assetId",    "//sort",          "//category",
                                     "//oneUpView", "//isCopyOnly", "//isDownloadOnly"};
constexpr int kAssetIdField = 1;
constexpr char kAnswerRoot[] = "<xmldata></xmldata>";
constexpr char kToken[] = "bearer 0123456789abcdef0123456789abcdef";
// The options the wrapper parses message texts with.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOBLANKS;

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

xmlDocPtr bareParse(const std::string& text) {
  return xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, kParseOptions);
}

xmlNodePtr bareAddChild(xmlNodePtr parent, const char* name, const std::string& value) {
  xmlNodePtr element = xmlNewDocNode(parent->doc, nullptr, X(name), nullptr);
  xmlAddChild(element,
              xmlNewDocTextLen(parent->doc, X(value.c_str()), static_cast<int>(value.size())));
  xmlAddChild(parent, element);
  return element;
}

}  // namespace

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string MakePayload(size_t size) {
  std::string xml =
      "<xmldata><action>download_button</action><assetId>A-20391</assetId>"
      "<sort>popular</sort><category>icons</category><oneUpView>true</oneUpView>"
      "<isCopyOnly>true</isCopyOnly><isDownloadOnly>false</isDownloadOnly><assets>";
  const std::string tail = "</assets></xmldata>";
  for (int n = 0; xml.size() + tail.size() < size; ++n) {
    xml += "<asset><id>B-" + std::to_string(100000 + n) + "</id><name>Shape " + std::to_string(n) +
           "</name></asset>";
  }
  return xml + tail;
}

void WrapperWork(const std::string& payload, std::string& answer) {
  BriselUtils::XMLParser parser;
  std::string fields[7];
  if (parser.initWithXMLString(payload)) {
    for (int i = 0; i < 7; ++i) parser.stringValueForXQuery(kFieldQueries[i], fields[i]);
  }
  BriselUtils::XMLParser document;
  void* root = nullptr;
  void* header = nullptr;
  if (document.initWithXMLString(kAnswerRoot) && document.getRootNode(root) &&
      document.addChildToNode("assetId", fields[kAssetIdField], root) &&
      document.addChildToNode("header", kToken, root, header) &&
      document.addAttributeToNode(header, "param", "Authorization")) {
    document.getXMLString(answer);
  }
}

void BareWork(const std::string& payload, std::string& answer) {
  std::string fields[7];
  xmlDocPtr doc = bareParse(payload);
  if (doc != nullptr) {
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    for (int i = 0; i < 7; ++i) {
      xmlXPathObjectPtr result = xmlXPathEval(X(kFieldQueries[i]), context);
      if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr &&
          result->nodesetval->nodeNr > 0) {
        xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
        if (text != nullptr) fields[i] = reinterpret_cast<const char*>(text);
        xmlFree(text);
      }
      xmlXPathFreeObject(result);
    }
    xmlXPathFreeContext(context);
  }
  xmlDocPtr built = bareParse(kAnswerRoot);
  if (built != nullptr) {
    xmlNodePtr root = xmlDocGetRootElement(built);
    bareAddChild(root, "assetId", fields[kAssetIdField]);
    xmlNodePtr header = bareAddChild(root, "header", kToken);
    xmlNewProp(header, X("param"), X("Authorization"));
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(built, &text, &size, "UTF-8", 1);
    if (text != nullptr) answer.assign(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    xmlFreeDoc(built);
  }
  xmlFreeDoc(doc);
}

size_t ParsedCopyBytes(const std::string& payload) {
  xmlDocPtr doc = nullptr;
  const size_t peak = benchheap::PeakAbove([&] { doc = bareParse(payload); });
  xmlFreeDoc(doc);
  return peak;
}

}  // namespace benchxml
