// The libxml2 contexts the XML wrapper reuses from document to document on
// each thread: one XPath context, pointed at whichever document a query runs
// on, with the queries compiled for it, and one parser context for the strict
// parse of message texts. Making either context costs more than a small
// message's parse, queries and writing together. Private to the wrapper's own
// sources.
#ifndef TESSALY_UTILS_XML_THREAD_CONTEXTS_H_
#define TESSALY_UTILS_XML_THREAD_CONTEXTS_H_

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstddef>
#include <string>

namespace BriselUtils {
namespace XmlInternal {

// Evaluates `query` on `doc` with the calling thread's XPath context (made on
// first use, set up as a fresh one would be for `doc`, with the document node
// as the context node). The query is compiled on its first use on the thread
// and the compiled form kept for later documents, a bounded number of them.
// `result` receives what libxml2 gives, null when the query does not compile
// or evaluate (errors go to the thread's error handlers); the caller frees it.
// False, with `result` null, when no context can be made.
bool threadEvaluate(xmlDocPtr doc, const std::string& query, xmlXPathObjectPtr& result);

// A parser context for one parse: the calling thread's own when `reuse` is
// true and it is free, else a new one. Releasing resets the thread's own
// (its input and the rest of the last document go) and drops it when its name
// dictionary or tables have grown past what a message needs, so they stay
// bounded however many payloads and names pass through.
class ParserContextLease {
 public:
  explicit ParserContextLease(bool reuse);
  ~ParserContextLease();
  ParserContextLease(const ParserContextLease&) = delete;
  ParserContextLease& operator=(const ParserContextLease&) = delete;

  // Null when no context could be made.
  xmlParserCtxtPtr get() const { return mContext; }

 private:
  xmlParserCtxtPtr mContext = nullptr;
  bool mThreadOwn = false;
};

// True once the calling thread has made its XPath context.
bool threadXPathContextMade();

// Compiled queries the calling thread keeps.
size_t threadKeptQueryCount();

// Names held by the dictionary of the calling thread's parser context; 0 when
// the thread has none.
size_t threadParserDictionarySize();

}  // namespace XmlInternal
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_XML_THREAD_CONTEXTS_H_
