// SPDX-License-Identifier: MIT
// /proc/meminfo read with one pread on a descriptor kept open: no allocation, no stdio.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "system/memory_status.h"

namespace {

class LinuxMemoryStatus final : public MemoryStatus {
 public:
  explicit LinuxMemoryStatus(std::string path) : path_(std::move(path)) {}
  ~LinuxMemoryStatus() override {
    if (fd_ >= 0) ::close(fd_);
  }

  MemoryBytes Read() override {
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return {};
    // The fields we need sit in the first lines; a short buffer still holds them, and a file
    // larger than the buffer is simply cut (the parser skips the torn last line).
    ssize_t got;
    do {
      got = ::pread(fd_, buffer_, sizeof buffer_, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      // A file replaced under us (a test fixture, a remount): try a fresh open next time.
      ::close(fd_);
      fd_ = -1;
      return {};
    }
    size_t length = static_cast<size_t>(got);
    if (length == sizeof buffer_) {
      while (length > 0 && buffer_[length - 1] != '\n') --length;
    }
    return ParseMeminfo(std::string_view(buffer_, length));
  }

 private:
  std::string path_;
  int fd_ = -1;
  char buffer_[4096];
};

}  // namespace

std::unique_ptr<MemoryStatus> CreateMemoryStatus(const std::string& path) {
  return std::make_unique<LinuxMemoryStatus>(path);
}
