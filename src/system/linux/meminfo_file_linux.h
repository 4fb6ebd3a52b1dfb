// SPDX-License-Identifier: MIT
// /proc/meminfo (or a file in its format) read with one pread on a descriptor kept open: no
// allocation, no stdio. C library headers only: the window and the lean recorder share it.
#pragma once

#include "core/meminfo_text.h"

class MeminfoFile {
 public:
  // The path must outlive the reader.
  explicit MeminfoFile(const char* path) : path_(path) {}
  ~MeminfoFile();
  MeminfoFile(const MeminfoFile&) = delete;
  MeminfoFile& operator=(const MeminfoFile&) = delete;

  // Never fails loudly: an unreadable source gives Valid = false and zeros.
  MemoryBytes Read();

 private:
  const char* path_;
  int fd_ = -1;
  char buffer_[4096];
};
