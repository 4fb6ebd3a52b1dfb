// SPDX-License-Identifier: MIT
// What the record line's POSIX file calls need of the C runtime on Windows: openat() relative
// to the working folder is plain _open(), and the file is opened in binary mode, so that the
// runtime does not turn the line's LF into CR LF a second time.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef AT_FDCWD
#define AT_FDCWD (-100)
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT  // a started program must not inherit the handle
#endif

inline int KestrovaOpenAt(int, const char* path, int flags, int mode) {
  return ::_open(path, flags | _O_BINARY, mode & (_S_IREAD | _S_IWRITE));
}
#define openat KestrovaOpenAt
