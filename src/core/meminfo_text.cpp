// SPDX-License-Identifier: MIT
#include "core/meminfo_text.h"

#include <string.h>

namespace {

// Saturation ceiling for both the kilobyte count and its conversion to bytes; once a value reaches
// it, it stays there.
constexpr uint64_t kMax = UINT64_MAX;

// Whether the line's key (the text before its colon) is key.
bool KeyIs(const char* line, size_t keyLength, const char* key) {
  // Lengths are compared first, so a mere prefix such as "Mem" never matches "MemTotal", and
  // memcmp reads only the keyLength bytes that lie before the colon.
  return strlen(key) == keyLength && memcmp(line, key, keyLength) == 0;
}

// "Key:   12345 kB" -> 12345 kB in bytes; false when the line holds no number.
bool ParseKilobytes(const char* rest, size_t size, uint64_t& bytes) {
  // Only spaces and tabs may precede the number, and bytes is written only on success, so a
  // garbled line leaves the caller's earlier value in place.
  size_t i = 0;
  while (i < size && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  if (i == size || rest[i] < '0' || rest[i] > '9') return false;
  uint64_t kb = 0;
  for (; i < size && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(rest[i] - '0');
    // Digits past the ceiling pin kb at UINT64_MAX instead of wrapping, since kMax is always above
    // (kMax - digit) / 10.
    kb = kb > (kMax - digit) / 10 ? kMax : kb * 10 + digit;
  }
  // For example "MemTotal:  16384 kB" gives 16384 * 1024 = 16777216 bytes; any count above kMax /
  // 1024 saturates.
  bytes = kb > kMax / 1024 ? kMax : kb * 1024;
  return true;
}

}  // namespace

MemoryBytes ParseMeminfoText(const char* text, size_t length) {
  uint64_t total = 0, free = 0, available = 0, swapTotal = 0, swapFree = 0;
  bool hasTotal = false, hasFree = false, hasAvailable = false;
  const char* const end = text + length;
  while (text < end) {
    const char* newline = static_cast<const char*>(memchr(text, '\n', size_t(end - text)));
    const char* const lineEnd = newline ? newline : end;
    const char* const line = text;
    // The cursor moves past the line before any continue, so lines without a colon are skipped and
    // the last line needs no trailing newline.
    text = newline ? newline + 1 : end;
    // The colon is searched only within this line, so the key is the text up to the first colon of
    // this line.
    const char* colon = static_cast<const char*>(memchr(line, ':', size_t(lineEnd - line)));
    if (!colon) continue;
    const size_t keyLength = size_t(colon - line);
    const char* const rest = colon + 1;
    const size_t restLength = size_t(lineEnd - rest);
    uint64_t value = 0;
    if (KeyIs(line, keyLength, "MemTotal")) {
      // A later MemTotal line that parses replaces the value, but a garbled one neither changes it
      // nor clears the flag.
      hasTotal = ParseKilobytes(rest, restLength, total) || hasTotal;
    } else if (KeyIs(line, keyLength, "MemFree")) {
      hasFree = ParseKilobytes(rest, restLength, free) || hasFree;
    } else if (KeyIs(line, keyLength, "MemAvailable")) {
      hasAvailable = ParseKilobytes(rest, restLength, available) || hasAvailable;
    } else if (KeyIs(line, keyLength, "SwapTotal")) {
      if (ParseKilobytes(rest, restLength, value)) swapTotal = value;
    } else if (KeyIs(line, keyLength, "SwapFree")) {
      if (ParseKilobytes(rest, restLength, value)) swapFree = value;
    }
  }
  MemoryBytes bytes;
  // Only MemTotal decides validity; missing swap lines leave the swap figures at zero.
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
  // Each field is truncated to whole megabytes on its own: 3670016 bytes (3.5 MB) becomes 3.
  sample.PhysTotal = BytesToMegabytes(bytes.PhysTotal);
  sample.PhysFree = BytesToMegabytes(bytes.PhysAvailable);
  sample.PageTotal = BytesToMegabytes(bytes.PageTotal);
  sample.PageFree = BytesToMegabytes(bytes.PageFree);
  // The virtual figures add the truncated megabytes and saturate at INT32_MAX.
  sample.VirtualTotal = SaturatingAdd(sample.PhysTotal, sample.PageTotal);
  sample.VirtualFree = SaturatingAdd(sample.PhysFree, sample.PageFree);
  return sample;
}
