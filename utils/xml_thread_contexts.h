// The libxml2 contexts the XML wrapper reuses from document to document on
// each thread: one XPath context, pointed at whichever document a query runs
// on, and one parser context for the strict parse of message texts. Making
// either costs more than a small message's parse, queries and writing
// together. Private to the wrapper's own sources.
#ifndef TESSALY_UTILS_XML_THREAD_CONTEXTS_H_
#define TESSALY_UTILS_XML_THREAD_CONTEXTS_H_

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstddef>

namespace BriselUtils {
namespace XmlInternal {

// The calling thread's XPath context, made on first use and freed when the
// thread ends, set up as a fresh one would be for `doc`, with the document
// node as the context node. Null when it cannot be made.
xmlXPathContextPtr threadXPathContext(xmlDocPtr doc);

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

// Names held by the dictionary of the calling thread's parser context; 0 when
// the thread has none.
size_t threadParserDictionarySize();

}  // namespace XmlInternal
}  // namespace BriselUtils

#endif  // TESSALY_UTILS_XML_THREAD_CONTEXTS_H_
