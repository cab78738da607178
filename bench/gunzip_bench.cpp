// Inflating highly compressed input: the time grows linearly with the inflated
// size (the fitted complexity is O(N)). The largest size inflates into memory
// the allocator takes fresh from the kernel on every iteration, so it pays the
// first touch of each page on top.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "utils/regex_gzip.h"

namespace {

std::string gzipZeros(size_t size) {
  const std::string zeros(size, '\0');
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::string();
  }
  std::string out(deflateBound(&stream, zeros.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  stream.avail_in = static_cast<uInt>(zeros.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(status == Z_STREAM_END ? stream.total_out : 0);
  deflateEnd(&stream);
  return out;
}

void BM_GunzipZeros(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  const std::string compressed = gzipZeros(size);
  std::string out;
  for (auto _ : state) {
    StringUtils::GunzipString(compressed, out);
    benchmark::DoNotOptimize(out.data());
  }
  if (out.size() != size) state.SkipWithError("inflated size differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  state.SetComplexityN(static_cast<int64_t>(size));
  state.counters["compressed_bytes"] = static_cast<double>(compressed.size());
}

BENCHMARK(BM_GunzipZeros)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
