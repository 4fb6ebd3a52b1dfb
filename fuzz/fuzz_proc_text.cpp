// SPDX-License-Identifier: MIT
// The readers of /proc and /sys texts take any bytes: nothing may crash them, read past the
// input or give a share of time outside 0-100 %.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/proc_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseSmapsRollup(text);
  ParseStatmResidentPages(text);
  ParseKeyedCounter(text, "oom_kill");
  ParseZramMmStat(text);
  ParseSwaps(text);
  DesktopEntryName(text, "ru");
  ExecutableName(text, text);
  const std::string path = ParseCgroupPath(text);
  const std::string slice = AppSliceOf(text);
  const AppUnit unit = AppUnitOf(text, slice.empty() ? std::string_view("/app.slice") : slice);
  if (unit.DesktopIds.size() > 8 || path.size() > 1024) __builtin_trap();
  const Pressure pressure = ParsePressure(text);
  for (const auto& share : {pressure.SomeAvg10, pressure.FullAvg10}) {
    if (share && !(*share >= 0.0 && *share <= 100.0)) __builtin_trap();
  }
  return 0;
}
