// Live heap bytes of the whole process (the program, the library under test
// and libxml2), counted by a replacement of the C allocator linked into the
// benchmark program. Used to report the peak heap one operation needs.
#ifndef TESSALY_BENCH_HEAP_COUNTER_H_
#define TESSALY_BENCH_HEAP_COUNTER_H_

#include <cstddef>

namespace benchheap {

// Bytes currently allocated (usable sizes of the live blocks).
size_t LiveBytes();
// The highest LiveBytes() since the last ResetPeak().
size_t PeakBytes();
// Starts a new peak window at the current live bytes.
void ResetPeak();

// Peak heap above the live bytes at the start that `operation` needs.
template <typename Operation>
size_t PeakAbove(Operation&& operation) {
  ResetPeak();
  const size_t start = LiveBytes();
  operation();
  const size_t peak = PeakBytes();
  return peak > start ? peak - start : 0;
}

}  // namespace benchheap

#endif  // TESSALY_BENCH_HEAP_COUNTER_H_
