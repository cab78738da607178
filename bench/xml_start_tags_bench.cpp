// Parsing documents whose start tags hold many attributes or namespace
// declarations. libxml2 compares every attribute of a tag with every earlier
// one and looks each prefix up among all namespaces in scope, so one tag of
// n attributes took time that grew with n * n (a ratio_10x near 100) until
// the parse refused tags past their bounds: now such a tag is refused within
// a slice of the text (a ratio near 1), and documents of many tags within the
// bounds take time linear in their size (a ratio near 10).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

#include "bench/size_ratio.h"
#include "utils/xml_parser.h"

namespace {

std::string startTag(const std::string& name, const std::string& prefix, int64_t count) {
  std::string tag = "<" + name;
  for (int64_t i = 0; i < count; ++i) tag += " " + prefix + std::to_string(i) + "=\"v\"";
  return tag + ">";
}

std::function<void()> parsing(std::string text) {
  return [text = std::move(text)] {
    BriselUtils::XMLParser parser;
    benchmark::DoNotOptimize(parser.initWithXMLString(text));
  };
}

void BM_OneTagOfManyAttributes(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state,
                                 [](int64_t n) { return parsing(startTag("e", "a", n) + "</e>"); });
}

// n prefixed elements below one tag that declares n namespaces.
void BM_PrefixedNamesUnderManyNamespaces(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [](int64_t n) {
    std::string text = startTag("e", "xmlns:p", n);
    for (int64_t i = 0; i < n; ++i) text += "<p0:b/>";
    return parsing(text + "</e>");
  });
}

// n elements of 200 attributes each, within the bound.
void BM_ManyTagsWithinTheBound(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [](int64_t n) {
    const std::string tag = startTag("b", "a", 200) + "</b>";
    std::string text = "<e>";
    for (int64_t i = 0; i < n; ++i) text += tag;
    return parsing(text + "</e>");
  });
}

BENCHMARK(BM_OneTagOfManyAttributes)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrefixedNamesUnderManyNamespaces)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyTagsWithinTheBound)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
