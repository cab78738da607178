#include "utils/xml_parser_internal.h"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>

#include "utils/xml_parser.h"
#include "utils/xml_thread_contexts.h"

namespace BriselUtils {
namespace XmlInternal {

namespace {

static_assert(kMaxXmlTextBytes == XML_MAX_TEXT_LENGTH, "libxml2's bound on one text");
static_assert(kMaxXmlNameBytes == XML_MAX_NAME_LENGTH, "libxml2's bound on one name");
static_assert(kMaxXmlStartTagBytes < XML_MAX_LOOKUP_LIMIT, "libxml2's bound on one tag");

void ignoreGenericError(void*, const char*, ...) {}

const char kInternalSubsetRefused[] =
    "documents with an internal DTD subset (<!DOCTYPE ... [ ... ]>) are not accepted";
const char kNulRefused[] = "the text holds a NUL byte before its end";

// libxml2 2.9.14 compares each attribute of a start tag with every earlier
// one and appends it to the element past all of them, and looks every prefix
// up among all the namespaces in scope: a tag of n attributes costs n * n,
// and a document of many declarations and prefixed names the product of the
// two. No document of the system comes near either bound.
std::string tooManyAttributesRefused() {
  return "an element holds more than " + std::to_string(kMaxXmlAttributesPerElement) +
         " attributes or lies in the scope of more than " +
         std::to_string(kMaxXmlNamespacesInScope) + " namespace declarations";
}

// The text goes to libxml2 in slices of at most this size, so that a start
// tag is stopped within one slice of passing a bound, before it has cost
// much. libxml2 refills its buffer when less than INPUT_CHUNK bytes lie ahead
// and drops what it has read only when less than twice that does: slices of
// INPUT_CHUNK keep it always under, so that what it holds behind its
// position is the construct it reads and a little before, and its bound on
// that (XML_MAX_LOOKUP_LIMIT) is one on a start tag, not on the text read
// before it. With longer slices a document of long attribute values was
// refused past 10,000,000 bytes however short each tag.
constexpr size_t kInputSlice = INPUT_CHUNK;

// The longest keyword libxml2 2.9.14 compares after blanks ("standalone")
// with room to spare.
constexpr size_t kKeywordBytes = 16;

struct ParseState {
  bool internalSubsetSeen = false;
  bool boundPassed = false;
};

// The text as libxml2 reads it, a slice at a time.
struct SlicedInput {
  const char* next;
  size_t left;
  xmlParserCtxtPtr ctxt;
};

// The attribute slots libxml2 has grown to hold ((n + 2) * 10 for n
// attributes) and its stack of namespaces (two entries for each) tell, while
// a start tag is still being read, that it has passed a bound.
bool boundPassedWhileReading(xmlParserCtxtPtr ctxt) {
  return ctxt->maxatts > 10 * (kMaxXmlAttributesPerElement + 2) ||
         ctxt->nsNr > 2 * kMaxXmlNamespacesInScope;
}

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether libxml2 2.9.14 reads UTF-8 text right when what it holds ends just
// before `at`. It takes the end of its buffer for the end of the text in
// places, and misreads there:
// - a name running up to a character of several bytes that begins the next
//   slice takes the character's first byte for a character of its own
//   ("Input is not proper UTF-8"); a character split inside is read whole;
// - blanks that end just before the end hide a keyword or "?>" split by it
//   (the XML declaration's "version", a processing instruction's end);
// - "?>" split in two after a long target is not seen, nor other markup
//   split after its first character, nor CR LF.
// A slice therefore ends inside a character of several bytes, right after a
// blank, or after another ASCII character that begins no markup and has no
// blank in the kKeywordBytes before it.
bool readAcross(const unsigned char* text, size_t at) {
  const unsigned char next = text[at];
  const unsigned char last = text[at - 1];
  if (next >= 0x80) return next < 0xC0;
  switch (last) {
    case '?':
    case '/':
    case '-':
    case ']':
    case '<':
    case '&':
    case '!':
      return false;
    case '\r':
      return next != '\n';
    default:
      break;
  }
  if (isBlank(last)) return true;
  for (size_t back = 2; back <= kKeywordBytes && back <= at; ++back) {
    if (isBlank(text[at - back])) return false;
  }
  return true;
}

// The bytes of the next slice: up to `most`, less as needed for a place that
// libxml2 reads across (readAcross); when none lies in the slice's second
// half, at least not before the first byte of a character.
size_t sliceLength(const char* next, size_t left, size_t most) {
  if (left <= most) return left;
  const auto* text = reinterpret_cast<const unsigned char*>(next);
  for (size_t at = most; at > most / 2; --at) {
    if (readAcross(text, at)) return at;
  }
  return most > 1 && text[most] >= 0xC0 && text[most - 1] < 0xC0 ? most - 1 : most;
}

// A start tag that has passed a bound gets no more text: the parse ends
// there, and readDocument refuses it.
int readSlice(void* context, char* buffer, int length) {
  auto* input = static_cast<SlicedInput*>(context);
  if (boundPassedWhileReading(input->ctxt)) {
    static_cast<ParseState*>(input->ctxt->_private)->boundPassed = true;
    return 0;
  }
  const size_t count =
      sliceLength(input->next, input->left, std::min(kInputSlice, static_cast<size_t>(length)));
  std::memcpy(buffer, input->next, count);
  input->next += count;
  input->left -= count;
  return static_cast<int>(count);
}

// The exact bounds, checked for every element libxml2 reports.
void boundedStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix,
                         const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                         int attributeCount, int defaultedCount, const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
  xmlSAX2StartElementNs(userData, localName, prefix, uri, namespaceCount, namespaces,
                        attributeCount, defaultedCount, attributes);
  if (attributeCount > kMaxXmlAttributesPerElement || ctxt->nsNr > 2 * kMaxXmlNamespacesInScope) {
    static_cast<ParseState*>(ctxt->_private)->boundPassed = true;
    xmlStopParser(ctxt);
  }
}

// Runs when "<!DOCTYPE name ids" has been read and blanks skipped; a "[" at
// the current position opens an internal subset. Stopping here means no
// entity declaration is ever read, so nothing can be expanded.
void refuseInternalSubset(void* userData, const xmlChar* name, const xmlChar* externalId,
                          const xmlChar* systemId) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
  xmlSAX2InternalSubset(userData, name, externalId, systemId);
  if (ctxt->input != nullptr && ctxt->input->cur != nullptr && *ctxt->input->cur == '[') {
    static_cast<ParseState*>(ctxt->_private)->internalSubsetSeen = true;
    xmlStopParser(ctxt);
  }
}

bool hasInternalSubset(xmlDocPtr doc) {
  xmlDtdPtr subset = doc->intSubset;
  return subset != nullptr && (subset->children != nullptr || subset->entities != nullptr ||
                               subset->elements != nullptr || subset->attributes != nullptr ||
                               subset->pentities != nullptr || subset->notations != nullptr);
}

// The bytes of one code unit of the encoding that libxml2 finds in the first
// bytes of a document, by its byte-order mark or by how "<?" is written:
// UTF-16 and UCS-4 need no mark when a declaration names them.
size_t codeUnitBytes(const char* data, size_t size) {
  const int head = static_cast<int>(std::min<size_t>(size, 4));
  switch (xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(data), head)) {
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
      return 2;
    case XML_CHAR_ENCODING_UCS4LE:
    case XML_CHAR_ENCODING_UCS4BE:
    case XML_CHAR_ENCODING_UCS4_2143:
    case XML_CHAR_ENCODING_UCS4_3412:
      return 4;
    default:
      return 1;
  }
}

// A NUL character before the end. In UTF-16 and UCS-4 the NUL bytes are
// parts of characters: only a code unit 0 counts.
bool holdsNulCharacter(const char* data, size_t size) {
  const size_t unit = codeUnitBytes(data, size);
  if (unit == 1) return std::memchr(data, '\0', size) != nullptr;
  static const char kZeros[4] = {};
  for (size_t i = 0; i + unit <= size; i += unit) {
    if (std::memcmp(data + i, kZeros, unit) == 0) return true;
  }
  return false;
}

// What libxml2 decodes a document by, as its byte-order mark, first bytes or
// declaration say, and what it records as the document's encoding.
struct Decoder {
  // Empty for UTF-8, which libxml2 reads as it is.
  std::string name;
  std::optional<std::string> declaration;
};

// Runs once libxml2 has read the XML declaration, if any: what decodes the
// rest of the document is known by then, and the document's encoding is
// what the declaration named. An error in the declaration does not stop
// the decoding: libxml2 misreads one that it decodes itself when the blanks
// before a keyword end near the end of what it decodes first, and the
// decoded text is read right.
void noteDecoder(void* userData) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
  auto* decoder = static_cast<Decoder*>(ctxt->_private);
  xmlParserInputBufferPtr buffer = ctxt->input != nullptr ? ctxt->input->buf : nullptr;
  if (buffer != nullptr && buffer->encoder != nullptr && buffer->encoder->name != nullptr) {
    decoder->name = buffer->encoder->name;
    const xmlChar* declared = ctxt->encoding != nullptr ? ctxt->encoding : ctxt->input->encoding;
    if (declared != nullptr) decoder->declaration = reinterpret_cast<const char*>(declared);
  }
  xmlStopParser(ctxt);
}

// How libxml2 decodes the document, read from memory whole as far as its
// declaration, recovering from errors in it so as to get there.
Decoder decoderOf(const char* data, size_t size) {
  Decoder decoder;
  ErrorCapture capture;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) return decoder;
  ctxt->_private = &decoder;
  ctxt->sax->startDocument = &noteDecoder;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, data, static_cast<int>(size), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_RECOVER);
  if (doc != nullptr) xmlFreeDoc(doc);
  xmlFreeParserCtxt(ctxt);
  return decoder;
}

// `data` decoded from the encoding `name` into UTF-8; false when it does not
// decode whole.
bool decodeToUtf8(const char* data, size_t size, const std::string& name, std::string& out) {
  xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
  if (handler == nullptr) return false;
  ErrorCapture capture;
  xmlBufferPtr in = xmlBufferCreateStatic(const_cast<char*>(data), size);
  xmlBufferPtr decoded = xmlBufferCreate();
  bool ok = in != nullptr && decoded != nullptr;
  while (ok && xmlBufferLength(in) > 0) {
    const int before = xmlBufferLength(in);
    ok = xmlCharEncInFunc(handler, decoded, in) >= 0 && xmlBufferLength(in) < before;
  }
  if (ok) {
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(decoded)),
               static_cast<size_t>(xmlBufferLength(decoded)));
  }
  if (in != nullptr) xmlBufferFree(in);
  if (decoded != nullptr) xmlBufferFree(decoded);
  xmlCharEncCloseFunc(handler);
  return ok;
}

xmlDocPtr readSliced(const char* data, size_t size, const ReadMode& mode, std::string& error) {
  ErrorCapture capture;
  ParseState state;
  xmlDocPtr doc = nullptr;
  bool givenUp = false;
  {
    ParserContextLease lease(mode.reuseContext);
    xmlParserCtxtPtr ctxt = lease.get();
    if (ctxt == nullptr) {
      error = "out of memory";
      return nullptr;
    }
    ctxt->_private = &state;
    ctxt->sax->internalSubset = &refuseInternalSubset;
    ctxt->sax->startElementNs = &boundedStartElement;
    // No NOENT (entities stay unexpanded, so external ones are never fetched),
    // no DTD loading, no network; NODICT keeps node names owned by the nodes,
    // so nodes can move between documents.
    int options = XML_PARSE_NONET | XML_PARSE_NODICT;
    if (!mode.keepBlanks) options |= XML_PARSE_NOBLANKS;
    if (!mode.declaredEncoding) options |= XML_PARSE_IGNORE_ENC;
    if (mode.lenient) options |= XML_PARSE_RECOVER;
    SlicedInput input{data, size, ctxt};
    doc = xmlCtxtReadIO(ctxt, &readSlice, nullptr, &input, nullptr, nullptr, options);
    // The recovering parse disables its callbacks only where it stops for
    // good (too deep, a text too long, memory), keeping what it had read.
    givenUp = ctxt->disableSAX != 0;
  }

  bool ok = doc != nullptr;
  if (state.boundPassed) {
    ok = false;
    error = tooManyAttributesRefused();
  } else if (state.internalSubsetSeen || (ok && hasInternalSubset(doc))) {
    ok = false;
    error = kInternalSubsetRefused;
  } else if (ok && xmlDocGetRootElement(doc) == nullptr) {
    ok = false;
    error = capture.hasError() ? capture.description() : "no root element";
  } else if (!ok || ((!mode.lenient || givenUp) && capture.hasError())) {
    ok = false;
    error = capture.hasError() ? capture.description() : "the document could not be parsed";
  }
  if (!ok) {
    if (doc != nullptr) xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
}

// Initialises libxml2 once per process; it is never cleaned up, as the host
// may use it as well.
void ensureLibraryInitialized() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace

xmlDocPtr readDocument(const char* data, size_t size, const ReadMode& mode, std::string& error) {
  ensureLibraryInitialized();
  if (size > static_cast<size_t>(INT_MAX)) {
    error = "document too large";
    return nullptr;
  }
  // libxml2 would stop at the NUL and take the part before it for the whole.
  // Only bytes that say how they are encoded may be UTF-16.
  if (mode.declaredEncoding ? holdsNulCharacter(data, size)
                            : std::memchr(data, '\0', size) != nullptr) {
    error = kNulRefused;
    return nullptr;
  }
  // What libxml2 decodes itself ends its buffer wherever a character ends,
  // where readAcross cannot choose: such a text is decoded into UTF-8 first,
  // as libxml2 would, and read as that. One that does not decode whole is
  // left to libxml2, which says where.
  const Decoder decoder = mode.declaredEncoding ? decoderOf(data, size) : Decoder();
  std::string utf8;
  if (decoder.name.empty() || !decodeToUtf8(data, size, decoder.name, utf8)) {
    return readSliced(data, size, mode, error);
  }
  ReadMode asUtf8 = mode;
  asUtf8.declaredEncoding = false;
  xmlDocPtr doc = readDocument(utf8.data(), utf8.size(), asUtf8, error);
  if (doc != nullptr && decoder.declaration) {
    if (doc->encoding != nullptr) xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(toXml(*decoder.declaration));
  }
  return doc;
}

// The setters and the global-looking names are macros over these accessors,
// which look the calling thread's state up on every use; each slot is looked
// up once here and written through the same address on the way out.
ErrorCapture::ErrorCapture()
    : mStructured(__xmlStructuredError()),
      mStructuredContext(__xmlStructuredErrorContext()),
      mGeneric(__xmlGenericError()),
      mGenericContext(__xmlGenericErrorContext()),
      mPreviousStructured(*mStructured),
      mPreviousStructuredContext(*mStructuredContext),
      mPreviousGeneric(*mGeneric),
      mPreviousGenericContext(*mGenericContext) {
  *mStructuredContext = this;
  *mStructured = &ErrorCapture::record;
  *mGenericContext = nullptr;
  *mGeneric = &ignoreGenericError;
}

ErrorCapture::~ErrorCapture() {
  *mGenericContext = mPreviousGenericContext;
  *mGeneric = mPreviousGeneric;
  *mStructuredContext = mPreviousStructuredContext;
  *mStructured = mPreviousStructured;
}

void ErrorCapture::record(void* userData, xmlErrorPtr error) {
  auto* self = static_cast<ErrorCapture*>(userData);
  if (error == nullptr || error->level < XML_ERR_ERROR || self->mHasError) return;
  self->mHasError = true;
  std::string message = error->message != nullptr ? error->message : "unknown error";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  if (error->line > 0) message = "line " + std::to_string(error->line) + ": " + message;
  self->mDescription = message;
}

std::string qualifiedName(xmlNodePtr node) {
  if (node->name == nullptr) return std::string();
  std::string name = reinterpret_cast<const char*>(node->name);
  if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns != nullptr &&
      node->ns->prefix != nullptr) {
    name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + name;
  }
  return name;
}

bool hasName(xmlNodePtr node) {
  return node->name != nullptr && node->type != XML_DOCUMENT_NODE &&
         node->type != XML_HTML_DOCUMENT_NODE;
}

bool isText(xmlNodePtr node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

bool stringValue(xmlNodePtr node, std::string& out) {
  xmlChar* content = xmlNodeGetContent(node);
  if (content == nullptr) return false;
  out = reinterpret_cast<const char*>(content);
  xmlFree(content);
  return true;
}

bool isMovable(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
      return true;
    default:
      return false;
  }
}

void linkLast(xmlNodePtr node, xmlNodePtr parent) {
  node->parent = parent;
  node->next = nullptr;
  node->prev = parent->last;
  if (parent->last != nullptr) {
    parent->last->next = node;
  } else {
    parent->children = node;
  }
  parent->last = node;
}

bool serializeDocument(xmlDocPtr doc, std::string& out) {
  // Without its root element (moved to another parser or detached) the text
  // would be a declaration alone, which no reader takes for a document.
  if (xmlDocGetRootElement(doc) == nullptr) return false;
  ErrorCapture capture;
  xmlChar* text = nullptr;
  int size = 0;
  // Passing the encoding makes the declaration say UTF-8 for this output only;
  // the document keeps the encoding it declared.
  xmlDocDumpFormatMemoryEnc(doc, &text, &size, "UTF-8", 1);
  if (text == nullptr) return false;
  out.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
  xmlFree(text);
  return true;
}

bool serializeNode(xmlNodePtr node, std::string& out) {
  ErrorCapture capture;
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) return false;
  bool ok = xmlNodeDump(buffer, node->doc, node, 0, 0) >= 0;
  if (ok) {
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
               static_cast<size_t>(xmlBufferLength(buffer)));
  }
  xmlBufferFree(buffer);
  return ok;
}

}  // namespace XmlInternal
}  // namespace BriselUtils
