#include "bench/heap_counter.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

// glibc's own allocator under its internal names; every allocation of the
// process (libxml2 and the shared object included) comes through the
// replacements below, which only keep count.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

void added(void* block) {
  if (block == nullptr) return;
  const size_t live = gLive.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                      malloc_usable_size(block);
  size_t peak = gPeak.load(std::memory_order_relaxed);
  while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

void removed(void* block) {
  if (block != nullptr) gLive.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

}  // namespace

namespace benchheap {

size_t LiveBytes() { return gLive.load(std::memory_order_relaxed); }
size_t PeakBytes() { return gPeak.load(std::memory_order_relaxed); }
void ResetPeak() { gPeak.store(gLive.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace benchheap

extern "C" {

void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  added(block);
  return block;
}

void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  added(block);
  return block;
}

void* realloc(void* block, size_t size) {
  const size_t before = block != nullptr ? malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  if (moved == nullptr) {
    // A zero size frees the block; any other failure leaves it live.
    if (size == 0) gLive.fetch_sub(before, std::memory_order_relaxed);
    return nullptr;
  }
  gLive.fetch_sub(before, std::memory_order_relaxed);
  added(moved);
  return moved;
}

void free(void* block) {
  removed(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  added(block);
  return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

void* valloc(size_t size) { return memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), size); }

}  // extern "C"
