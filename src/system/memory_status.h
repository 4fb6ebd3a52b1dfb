// SPDX-License-Identifier: MIT
// The system's memory status, behind one small interface so each OS has its own reader.
#pragma once

#include <memory>
#include <string>

#include "common/memory_bytes.h"

class MemoryStatus {
 public:
  virtual ~MemoryStatus() = default;
  // Never fails loudly: an unreadable source gives Valid = false and zeros.
  virtual MemoryBytes Read() = 0;
};

std::unique_ptr<MemoryStatus> CreateMemoryStatus(const std::string& path = "/proc/meminfo");
