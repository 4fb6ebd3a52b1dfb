// SPDX-License-Identifier: MIT
#include "core/record_file_line.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

int AppendRecordLine(const char* nativePath, const char* line, size_t length) {
  int fd;
  do {
    // openat: musl's open() follows O_CLOEXEC with an fcntl for kernels older than 2.6.23, one
    // more system call for every line.
    fd = ::openat(AT_FDCWD, nativePath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  // One write normally takes the whole line, so a kill between samples never leaves half a line
  // behind. A full disk or a file size limit can take part of it: the write of the rest then
  // fails with the reason, and the part is cut off again so that the next line which does fit
  // starts on a line of its own.
  size_t written = 0;
  int failure = 0;
  while (written < length) {
    const ssize_t n = ::write(fd, line + written, length - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      failure = n < 0 ? errno : EIO;
      break;
    }
  }
  if (failure != 0 && written > 0) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(written)) {
      while (::ftruncate(fd, status.st_size - static_cast<off_t>(written)) < 0 && errno == EINTR) {
      }
    }
  }
  // close() can report a delayed write error (a network file system); the line is then not safe.
  if (::close(fd) < 0 && failure == 0 && errno != EINTR) failure = errno;
  return failure;
}
