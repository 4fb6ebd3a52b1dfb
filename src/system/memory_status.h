// SPDX-License-Identifier: MIT
// The system's memory status, behind one small interface so each OS has its own reader.
// The interface itself needs C library headers only: the lean recorder reads through it too.
#pragma once

#include "core/meminfo_text.h"

class MemoryStatus {
 public:
  virtual ~MemoryStatus() = default;
  // Never fails loudly: an unreadable source gives Valid = false and zeros.
  virtual MemoryBytes Read() = 0;
};

// The factory needs the C++ library, which the lean recorder is built without; the recorder
// makes its reader itself.
#ifndef KESTROVA_LEAN
#include <memory>
#include <string>

#include "core/meminfo.h"

std::unique_ptr<MemoryStatus> CreateMemoryStatus(const std::string& path = "/proc/meminfo");
#endif
