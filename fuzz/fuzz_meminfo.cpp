// SPDX-License-Identifier: MIT
// The meminfo parser takes any bytes: nothing it reads may crash it or make it overflow.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/meminfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MemoryBytes bytes = ParseMeminfo(std::string_view(reinterpret_cast<const char*>(data), size));
  const MemorySample sample = SampleFromBytes(bytes);
  // Megabytes from unsigned counts are never negative, and virtual is never below physical.
  if (sample.PhysTotal < 0 || sample.PhysFree < 0 || sample.VirtualTotal < sample.PhysTotal) {
    __builtin_trap();
  }
  return 0;
}
