// SPDX-License-Identifier: MIT
// The system's memory status on Windows: GlobalMemoryStatusEx, whose page file is the commit
// limit and what is left of it.
#include <windows.h>

#include "system/memory_status.h"

namespace {

class WindowsMemoryStatus final : public MemoryStatus {
 public:
  MemoryBytes Read() override {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    MemoryBytes bytes;
    if (!GlobalMemoryStatusEx(&status)) return bytes;
    bytes.PhysTotal = status.ullTotalPhys;
    bytes.PhysAvailable = status.ullAvailPhys;
    bytes.PageTotal = status.ullTotalPageFile;
    bytes.PageFree = status.ullAvailPageFile;
    bytes.Valid = true;
    return bytes;
  }
};

}  // namespace

// The path names the Linux build's source; Windows has one source only.
std::unique_ptr<MemoryStatus> CreateMemoryStatus(const std::string&) {
  return std::make_unique<WindowsMemoryStatus>();
}
