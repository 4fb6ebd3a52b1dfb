// SPDX-License-Identifier: MIT
// Counts every heap block the process takes and gives back: Qt's containers and strings use
// malloc directly, so operator new alone would miss them. It replaces malloc and its kin, so it
// is included by one source file of a program, and not under a sanitizer, whose allocator
// cannot be wrapped this way (KESTROVA_COUNT_MALLOC says whether it counts).
#pragma once

#if !defined(__SANITIZE_ADDRESS__)
#define KESTROVA_COUNT_MALLOC 1

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

inline std::atomic<long> g_allocations{0};
inline std::atomic<long> g_frees{0};

extern "C" void* malloc(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  if (!block)
    g_allocations.fetch_add(1, std::memory_order_relaxed);
  else if (size == 0)
    g_frees.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
extern "C" void free(void* block) {
  if (block) g_frees.fetch_add(1, std::memory_order_relaxed);
  __libc_free(block);
}
#endif
