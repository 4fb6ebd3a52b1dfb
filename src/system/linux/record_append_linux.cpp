// SPDX-License-Identifier: MIT
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/record_append.h"

int AppendRecordLine(const char* nativePath, const char* line, size_t length) {
  int fd;
  do {
    // openat: musl's open() follows O_CLOEXEC with an fcntl for kernels older than 2.6.23, one
    // more system call for every line. O_NONBLOCK: opening a pipe that nobody reads would wait
    // for a reader, and writing to a full one for room; neither changes a regular file.
    fd = ::openat(AT_FDCWD, nativePath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                  0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  // One write normally takes the whole line, so a kill between samples never leaves half a line
  // behind (a line is shorter than PIPE_BUF, so a pipe takes all of it or nothing). A full disk
  // or a file size limit can take part of it: the write of the rest then fails with the reason,
  // and the part is cut off again so that the next line which does fit starts on a line of its
  // own.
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
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size >= static_cast<off_t>(written)) {
      while (::ftruncate(fd, status.st_size - static_cast<off_t>(written)) < 0 && errno == EINTR) {
      }
    }
  }
  // close() can report a delayed write error (a network file system); the line is then not safe.
  if (::close(fd) < 0 && failure == 0 && errno != EINTR) failure = errno;
  return failure;
}
