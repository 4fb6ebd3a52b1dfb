// SPDX-License-Identifier: MIT
// The memory figures the monitor works with: six signed 32-bit whole-megabyte values,
// and the arithmetic on them that must never overflow (played files can hold anything).
// C library headers only: the lean recorder builds this without the C++ library.
#pragma once

#include <stdint.h>

struct MemorySample {
  int32_t PhysTotal = 0;
  int32_t PhysFree = 0;
  int32_t PageTotal = 0;
  int32_t PageFree = 0;
  int32_t VirtualTotal = 0;
  int32_t VirtualFree = 0;
  bool operator==(const MemorySample&) const = default;
};

constexpr int32_t Saturate32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Used = total - free, computed in 64 bits: a played line of -2147483648 free must not wrap.
constexpr int32_t UsedAmount(int32_t total, int32_t free) {
  return Saturate32(static_cast<int64_t>(total) - free);
}

constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
  return Saturate32(static_cast<int64_t>(a) + b);
}

// Whole megabytes by truncation, as the old byte counts shifted right by 20 bits.
constexpr int32_t BytesToMegabytes(uint64_t bytes) {
  return Saturate32(static_cast<int64_t>(bytes >> 20));
}
