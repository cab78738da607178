// Reading property lists from outside: the time grows linearly with the list
// (a ratio_10x near 10), for lists that are read and for hostile ones that
// are refused (nesting hidden behind comments, binary objects named many
// times over), which are refused without building what they describe.
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/size_ratio.h"
#include "utils/property_list.h"

namespace {

using BriselUtils::PropertyList::readPropertyList;

std::string document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
         "</plist>\n";
}

// An "info -plist" answer with `images` attached images.
std::string infoList(int64_t images) {
  std::string body = "<dict><key>images</key><array>";
  for (int64_t i = 0; i < images; ++i) {
    body += "<dict><key>image-path</key><string>/img/" + std::to_string(i) +
            ".dmg</string><key>system-entities</key><array><dict><key>mount-point</key>"
            "<string>/Volumes/V" +
            std::to_string(i) + "</string></dict></array></dict>";
  }
  return document(body + "</array></dict>");
}

std::string binaryOf(const std::string& xml) {
  auto root = readPropertyList(xml.data(), xml.size());
  char* data = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.get(), &data, &length);
  std::string bytes(data != nullptr ? data : "", length);
  free(data);
  return bytes;
}

std::function<void()> reading(std::string bytes) {
  return [bytes = std::move(bytes)] {
    auto root = readPropertyList(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(root.get());
  };
}

void BM_XmlInfoList(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [](int64_t n) { return reading(infoList(n)); });
}

void BM_BinaryInfoList(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [](int64_t n) { return reading(binaryOf(infoList(n))); });
}

void BM_XmlNestingBehindComments(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [](int64_t n) {
    std::string body;
    for (int64_t i = 0; i < n; ++i) body += "<array><!--</array>-->";
    return reading(document(body));
  });
}

// An array that names, n times, one array that names one text n times: a
// list of about 8n bytes describes n * n nodes.
void BM_BinaryObjectsNamedManyTimes(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [](int64_t n) {
    auto put = [](std::string& out, uint64_t value, int size) {
      for (int i = size - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string bytes = "bplist00";
    std::string table;
    put(table, bytes.size(), 4);
    bytes += "\x51x";
    for (uint64_t named = 0; named < 2; ++named) {
      put(table, bytes.size(), 4);
      bytes += "\xAF\x12";
      put(bytes, static_cast<uint64_t>(n), 4);
      for (int64_t i = 0; i < n; ++i) put(bytes, named, 4);
    }
    const uint64_t tableOffset = bytes.size();
    bytes += table + std::string(6, '\0') + "\x04\x04";
    put(bytes, 3, 8);
    put(bytes, 2, 8);
    put(bytes, tableOffset, 8);
    return reading(bytes);
  });
}

// One dictionary of n keys. Below the bound the ratio stays near 10; across
// it the larger list is refused early.
void BM_XmlDictionaryManyKeys(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state, [](int64_t n) {
    std::string body = "<dict>";
    for (int64_t i = 0; i < n; ++i) body += "<key>k" + std::to_string(i) + "</key><true/>";
    return reading(document(body + "</dict>"));
  });
}

// One dictionary of n keys of 28 bytes: keys made of "Ab" and "BA" blocks,
// which libplist's hash files all under one bucket, against ordinary keys of
// the same length. Both ratios stay near 10, and the times near each other:
// libplist's insertion of colliding keys one by one cost n * n comparisons.
std::string keyedDictionary(int64_t n, bool colliding) {
  std::string body = "<dict>";
  for (int64_t i = 0; i < n; ++i) {
    std::string key;
    if (colliding) {
      for (int bit = 0; bit < 14; ++bit) key += (i >> bit) & 1 ? "Ab" : "BA";
    } else {
      key = std::to_string(i);
      key.insert(0, 28 - key.size(), 'k');
    }
    body += "<key>" + key + "</key><true/>";
  }
  return document(body + "</dict>");
}

void BM_XmlDictionaryCollidingKeys(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state,
                                 [](int64_t n) { return reading(keyedDictionary(n, true)); });
}

void BM_XmlDictionaryOrdinaryKeys(benchmark::State& state) {
  benchsupport::MeasureSizeRatio(state,
                                 [](int64_t n) { return reading(keyedDictionary(n, false)); });
}

BENCHMARK(BM_XmlInfoList)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryInfoList)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlNestingBehindComments)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryObjectsNamedManyTimes)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDictionaryManyKeys)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);
// 15,000 keys at 10n, below the bound of one dictionary.
BENCHMARK(BM_XmlDictionaryCollidingKeys)->Arg(1500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDictionaryOrdinaryKeys)->Arg(1500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
