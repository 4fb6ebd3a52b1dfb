// SPDX-License-Identifier: MIT
// The record line append through the C runtime. The file is opened in binary mode: text mode
// would turn the line's CR LF into CR CR LF. The path is what QFile::encodeName gives here, the
// ANSI code page, which _open takes as it is.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "system/record_append.h"

int AppendRecordLine(const char* nativePath, const char* line, size_t length) {
  // _O_NOINHERIT: a program started from the window must not inherit the handle.
  const int fd = ::_open(nativePath, _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno;
  // As on Linux: a line that went out only in part is cut off again, so that the next line that
  // fits starts on a line of its own.
  size_t written = 0;
  int failure = 0;
  while (written < length) {
    const int n = ::_write(fd, line + written, static_cast<unsigned>(length - written));
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else {
      failure = n < 0 ? errno : EIO;
      break;
    }
  }
  if (failure != 0 && written > 0) {
    const long long size = ::_filelengthi64(fd);
    if (size >= static_cast<long long>(written))
      ::_chsize_s(fd, size - static_cast<long long>(written));
  }
  if (::_close(fd) < 0 && failure == 0) failure = errno;
  return failure;
}
