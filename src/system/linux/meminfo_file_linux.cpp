// SPDX-License-Identifier: MIT
#include "system/linux/meminfo_file_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

MeminfoFile::~MeminfoFile() {
  if (fd_ >= 0) ::close(fd_);
}

MemoryBytes MeminfoFile::Read() {
  // O_NONBLOCK: a pipe given as the source would otherwise wait for a writer; it then fails at
  // once, as it cannot be read from its start anyway.
  if (fd_ < 0) fd_ = ::open(path_, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    error_ = errno;
    return {};
  }
  // The fields we need sit in the first lines; a short buffer still holds them, and a file
  // larger than the buffer is simply cut (the parser skips the torn last line).
  ssize_t got;
  do {
    got = ::pread(fd_, buffer_, sizeof buffer_, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    error_ = got < 0 ? errno : 0;
    // A file replaced under us (a test fixture, a remount): try a fresh open next time.
    ::close(fd_);
    fd_ = -1;
    return {};
  }
  error_ = 0;
  size_t length = static_cast<size_t>(got);
  if (length == sizeof buffer_) {
    while (length > 0 && buffer_[length - 1] != '\n') --length;
  }
  return ParseMeminfoText(buffer_, length);
}
