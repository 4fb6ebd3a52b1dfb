// SPDX-License-Identifier: MIT
#include "core/record_file_line.h"

#include <string.h>

namespace {

// Decimal digits of a 32-bit value, with its sign; 11 characters at most.
char* WriteDecimal(char* at, int32_t value) {
  // In 64 bits: -2147483648 has no positive 32-bit counterpart.
  int64_t magnitude = value;
  if (magnitude < 0) {
    *at++ = '-';
    magnitude = -magnitude;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  while (count > 0) *at++ = digits[--count];
  return at;
}

}  // namespace

void FormatRecordTime(int hour, int minute, int second, char* out) {
  const int parts[3] = {hour, minute, second};
  for (int i = 0; i < 3; ++i) {
    const int value = parts[i] < 0 ? 0 : parts[i] % 100;
    out[i * 3] = static_cast<char>('0' + value / 10);
    out[i * 3 + 1] = static_cast<char>('0' + value % 10);
    if (i < 2) out[i * 3 + 2] = ':';
  }
}

size_t FormatRecordLine(char* out, const char* timeText, size_t timeLength, const MemorySample& s) {
  if (timeLength > kRecordTimeTextLimit) timeLength = kRecordTimeTextLimit;
  memcpy(out, timeText, timeLength);
  char* at = out + timeLength;
  const int32_t values[6] = {s.PhysTotal, s.PhysFree,     s.PageTotal,
                             s.PageFree,  s.VirtualTotal, s.VirtualFree};
  for (const int32_t value : values) {
    *at++ = ' ';
    at = WriteDecimal(at, value);  // room for 12 characters each is reserved
  }
  *at++ = '\r';
  *at++ = '\n';
  return static_cast<size_t>(at - out);
}
