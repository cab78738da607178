#include "utils/xml_thread_contexts.h"

#include <libxml/dict.h>
#include <libxml/xmlerror.h>

#include <unordered_map>

#include "utils/no_throw.h"

namespace BriselUtils {
namespace XmlInternal {

namespace {

// Past these the thread's parser context is dropped after a parse. Every
// element and attribute name and namespace URI the parser meets is interned
// in the context's dictionary (XML_PARSE_NODICT only keeps the trees from
// pointing into it), and its attribute and namespace tables keep the largest
// size one document needed.
constexpr int kMaxKeptNames = 4096;
constexpr int kMaxKeptAttributeSlots = 1024;
constexpr int kMaxKeptNamespaceSlots = 256;
// The system's queries are a few hundred literals; those built with a
// position vary with the document, so the kept ones are dropped past this.
constexpr size_t kMaxKeptQueries = 512;

struct ThreadContexts {
  xmlXPathContextPtr xpath = nullptr;
  // Compiled for `xpath`, which has no namespaces and no dictionary, as it is
  // before every evaluation.
  std::unordered_map<std::string, xmlXPathCompExprPtr> queries;
  xmlParserCtxtPtr parser = nullptr;
  bool parserInUse = false;

  ThreadContexts() = default;
  ThreadContexts(const ThreadContexts&) = delete;
  ThreadContexts& operator=(const ThreadContexts&) = delete;
  ~ThreadContexts() {
    dropQueries();
    if (xpath != nullptr) xmlXPathFreeContext(xpath);
    if (parser != nullptr) xmlFreeParserCtxt(parser);
  }
  void dropQueries() {
    for (auto& entry : queries) xmlXPathFreeCompExpr(entry.second);
    queries.clear();
  }
};

ThreadContexts& threadContexts() {
  thread_local ThreadContexts contexts;
  return contexts;
}

bool outgrown(xmlParserCtxtPtr ctxt) {
  return (ctxt->dict != nullptr && xmlDictSize(ctxt->dict) > kMaxKeptNames) ||
         ctxt->maxatts > kMaxKeptAttributeSlots || ctxt->nsMax > kMaxKeptNamespaceSlots;
}

xmlXPathContextPtr pointContextAt(ThreadContexts& contexts, xmlDocPtr doc) {
  if (contexts.xpath == nullptr) contexts.xpath = xmlXPathNewContext(nullptr);
  xmlXPathContextPtr context = contexts.xpath;
  if (context == nullptr) return nullptr;
  // What an evaluation may leave behind, above all when it fails half-way,
  // is put back to the state of a new context.
  context->doc = doc;
  context->node = reinterpret_cast<xmlNodePtr>(doc);
  context->namespaces = nullptr;
  context->nsNr = 0;
  context->contextSize = -1;
  context->proximityPosition = -1;
  context->here = nullptr;
  context->origin = nullptr;
  context->opCount = 0;
  context->depth = 0;
  xmlResetError(&context->lastError);
  return context;
}

}  // namespace

bool threadEvaluate(xmlDocPtr doc, const std::string& query, xmlXPathObjectPtr& result) {
  result = nullptr;
  ThreadContexts& contexts = threadContexts();
  xmlXPathContextPtr context = pointContextAt(contexts, doc);
  if (context == nullptr) return false;
  auto kept = contexts.queries.find(query);
  if (kept != contexts.queries.end()) {
    result = xmlXPathCompiledEval(kept->second, context);
    return true;
  }
  xmlXPathCompExprPtr compiled =
      xmlXPathCtxtCompile(context, reinterpret_cast<const xmlChar*>(query.c_str()));
  if (compiled == nullptr) return true;
  // Compiling counts its recursion depth in the context; evaluating starts
  // from a context as new.
  pointContextAt(contexts, doc);
  result = xmlXPathCompiledEval(compiled, context);
  const bool stored = noThrow(false, [&] {
    if (contexts.queries.size() >= kMaxKeptQueries) contexts.dropQueries();
    contexts.queries.emplace(query, compiled);
    return true;
  });
  if (!stored) xmlXPathFreeCompExpr(compiled);
  return true;
}

ParserContextLease::ParserContextLease(bool reuse) {
  ThreadContexts& contexts = threadContexts();
  if (reuse && !contexts.parserInUse) {
    if (contexts.parser == nullptr) contexts.parser = xmlNewParserCtxt();
    if (contexts.parser != nullptr) {
      mContext = contexts.parser;
      mThreadOwn = true;
      contexts.parserInUse = true;
      return;
    }
  }
  mContext = xmlNewParserCtxt();
}

ParserContextLease::~ParserContextLease() {
  if (mContext == nullptr) return;
  if (!mThreadOwn) {
    xmlFreeParserCtxt(mContext);
    return;
  }
  ThreadContexts& contexts = threadContexts();
  mContext->_private = nullptr;
  xmlCtxtReset(mContext);
  if (outgrown(mContext)) {
    xmlFreeParserCtxt(mContext);
    contexts.parser = nullptr;
  }
  contexts.parserInUse = false;
}

bool threadXPathContextMade() { return threadContexts().xpath != nullptr; }

size_t threadKeptQueryCount() { return threadContexts().queries.size(); }

size_t threadParserDictionarySize() {
  const ThreadContexts& contexts = threadContexts();
  if (contexts.parser == nullptr || contexts.parser->dict == nullptr) return 0;
  return static_cast<size_t>(xmlDictSize(contexts.parser->dict));
}

}  // namespace XmlInternal
}  // namespace BriselUtils
