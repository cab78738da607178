// The XML work of one typical message, done once through the library's XML
// wrapper and once with bare libxml2, with the same parse options, the same
// queries, the same answer built and the same writing: parse the payload, read
// seven fields with "//name" queries, build the download request from a
// literal root with two children and an attribute, write it pretty-printed.
#ifndef TESSALY_BENCH_XML_WORKLOAD_H_
#define TESSALY_BENCH_XML_WORKLOAD_H_

#include <cstddef>
#include <string>

namespace benchxml {

// A download request of about `size` bytes: the seven fields first, then as
// many further asset entries as reach the size.
std::string MakePayload(size_t size);

// The work through BriselUtils::XMLParser; `answer` receives the written text.
void WrapperWork(const std::string& payload, std::string& answer);
// The same work with libxml2 alone, as a program written straight against
// it would do it: a parser and an XPath context of its own for each document.
void BareWork(const std::string& payload, std::string& answer);

// Peak heap of one bare parse of `payload` with the tree kept: the cost of one
// parsed copy of it.
size_t ParsedCopyBytes(const std::string& payload);

// CPU seconds of the calling thread so far.
double ThreadSeconds();

}  // namespace benchxml

#endif  // TESSALY_BENCH_XML_WORKLOAD_H_
