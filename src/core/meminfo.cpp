// SPDX-License-Identifier: MIT
#include "core/meminfo.h"

#include <limits>

namespace {

// Figures too large for 64 bits are pinned to this value instead of wrapping.
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// "Key:   12345 kB" -> 12345 kB in bytes; false when the line holds no number.
bool ParseKilobytes(std::string_view rest, uint64_t& bytes) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  // Only blanks are skipped, so a value that starts with anything else counts as no number, and
  // the caller keeps what it had.
  if (i == rest.size() || rest[i] < '0' || rest[i] > '9') return false;
  uint64_t kb = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(rest[i] - '0');
    // Checked before multiplying: kb * 10 + digit overflows exactly when kb exceeds (kMax - digit)
    // / 10, and a saturated kb stays at kMax.
    kb = kb > (kMax - digit) / 10 ? kMax : kb * 10 + digit;
  }
  // Kilobytes to bytes: "16318544 kB" gives 16318544 x 1024 = 16710189056.
  bytes = kb > kMax / 1024 ? kMax : kb * 1024;
  return true;
}

}  // namespace

MemoryBytes ParseMeminfo(std::string_view text) {
  uint64_t total = 0, free = 0, available = 0, swapTotal = 0, swapFree = 0;
  bool hasTotal = false, hasFree = false, hasAvailable = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, colon);
    const std::string_view rest = line.substr(colon + 1);
    uint64_t value = 0;
    if (key == "MemTotal") {
      // A later duplicate line that parses overwrites the value; one that fails leaves the earlier
      // value and keeps the flag set.
      hasTotal = ParseKilobytes(rest, total) || hasTotal;
    } else if (key == "MemFree") {
      hasFree = ParseKilobytes(rest, free) || hasFree;
    } else if (key == "MemAvailable") {
      hasAvailable = ParseKilobytes(rest, available) || hasAvailable;
    } else if (key == "SwapTotal") {
      if (ParseKilobytes(rest, value)) swapTotal = value;
    } else if (key == "SwapFree") {
      if (ParseKilobytes(rest, value)) swapFree = value;
    }
  }
  MemoryBytes bytes;
  // Only MemTotal decides validity; missing swap lines leave both page figures at 0.
  bytes.Valid = hasTotal;
  bytes.PhysTotal = total;
  // MemAvailable is what free(1) shows as available; inside some containers it exceeds
  // MemTotal, and procps then falls back to MemFree, as we do.
  bytes.PhysAvailable = (hasAvailable && available <= total) ? available : (hasFree ? free : 0);
  bytes.PageTotal = swapTotal;
  bytes.PageFree = swapFree;
  return bytes;
}

MemorySample SampleFromBytes(const MemoryBytes& bytes) {
  MemorySample sample;
  sample.PhysTotal = BytesToMegabytes(bytes.PhysTotal);
  sample.PhysFree = BytesToMegabytes(bytes.PhysAvailable);
  sample.PageTotal = BytesToMegabytes(bytes.PageTotal);
  sample.PageFree = BytesToMegabytes(bytes.PageFree);
  // The virtual figures add the already converted megabytes, so they match the physical and page
  // figures shown beside them.
  sample.VirtualTotal = SaturatingAdd(sample.PhysTotal, sample.PageTotal);
  sample.VirtualFree = SaturatingAdd(sample.PhysFree, sample.PageFree);
  return sample;
}
