// SPDX-License-Identifier: MIT
// /proc/meminfo (or a file in its format) read with one pread on a descriptor kept open: no
// allocation, no stdio. C library headers only: the window and the lean recorder share it.
#pragma once

#include "system/memory_status.h"

class MeminfoFile final : public MemoryStatus {
 public:
  // The path must outlive the reader.
  explicit MeminfoFile(const char* path) : path_(path) {}
  ~MeminfoFile() override;
  MeminfoFile(const MeminfoFile&) = delete;
  MeminfoFile& operator=(const MeminfoFile&) = delete;

  // Never fails loudly: an unreadable source gives Valid = false and zeros.
  MemoryBytes Read() override;
  // The errno of the latest read that found no figures; 0 when the file was read.
  int LastError() const { return error_; }

 private:
  const char* path_;
  int fd_ = -1;
  int error_ = 0;
  char buffer_[4096];
};
