// SPDX-License-Identifier: MIT
// The raw floor of one memory sample, the figure the other costs are set against: one pread of
// /proc/meminfo on a descriptor kept open, and the parse.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "core/meminfo.h"

class RawFloor {
 public:
  RawFloor() : fd_(::open("/proc/meminfo", O_RDONLY | O_CLOEXEC)) {}
  ~RawFloor() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawFloor(const RawFloor&) = delete;
  RawFloor& operator=(const RawFloor&) = delete;

  MemoryBytes Read() {
    const ssize_t got = ::pread(fd_, buffer_, sizeof buffer_, 0);
    return ParseMeminfo(std::string_view(buffer_, got > 0 ? static_cast<size_t>(got) : 0));
  }

 private:
  int fd_;
  char buffer_[4096];
};

inline void BM_RawFloor(benchmark::State& state) {
  RawFloor floor;
  for (auto _ : state) benchmark::DoNotOptimize(floor.Read());
}
