// SPDX-License-Identifier: MIT
// The system's memory status on Linux: /proc/meminfo through the shared reader.
#include "system/linux/meminfo_file_linux.h"
#include "system/memory_status.h"

namespace {

class LinuxMemoryStatus final : public MemoryStatus {
 public:
  explicit LinuxMemoryStatus(std::string path) : path_(std::move(path)), file_(path_.c_str()) {}

  MemoryBytes Read() override { return file_.Read(); }

 private:
  std::string path_;  // declared before file_, which keeps a pointer to it
  MeminfoFile file_;
};

}  // namespace

std::unique_ptr<MemoryStatus> CreateMemoryStatus(const std::string& path) {
  return std::make_unique<LinuxMemoryStatus>(path);
}
