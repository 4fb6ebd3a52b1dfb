// SPDX-License-Identifier: MIT
// Who uses the memory on Windows: the process list (EnumProcesses) with each process's private
// bytes (GetProcessMemoryInfo's PrivateUsage, what Task Manager calls commit), grouped by
// executable; a process we may not open counts by its working set where it can be read, and is
// marked approximate. Windows keeps no pressure figures; its low-memory resource notification
// stands for the early warning's available-memory part. No out-of-memory kills are reported:
// Windows ends no process to free memory.
#include <windows.h>
#include <psapi.h>

#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <vector>

#include "core/memory_users.h"
#include "system/memory_users.h"

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

struct Process {
  std::string GroupKey;
  QString Name;
  uint64_t PrivateBytes = 0;
  uint64_t WorkingSet = 0;
  bool Approximate = false;
};

std::vector<DWORD> ProcessIds() {
  std::vector<DWORD> ids(1024);
  for (int attempt = 0; attempt < 6; ++attempt) {
    DWORD bytes = 0;
    if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return {};
    // A full buffer may have been cut short: ask again with more room.
    if (bytes < ids.size() * sizeof(DWORD)) {
      ids.resize(bytes / sizeof(DWORD));
      return ids;
    }
    ids.resize(ids.size() * 2);
  }
  return ids;
}

std::vector<Process> ReadProcesses() {
  std::vector<Process> processes;
  for (const DWORD id : ProcessIds()) {
    if (id == 0) continue;  // the idle process
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process.get()) continue;  // protected or gone: nothing of it can be read
    wchar_t path[MAX_PATH * 2];
    DWORD length = static_cast<DWORD>(std::size(path));
    QString name;
    if (QueryFullProcessImageNameW(process.get(), 0, path, &length)) {
      name = QFileInfo(QString::fromWCharArray(path, static_cast<int>(length))).fileName();
    }
    if (name.isEmpty()) continue;
    Process p;
    p.GroupKey = "exe:" + name.toLower().toStdString();
    p.Name = name;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof(counters))) {
      p.PrivateBytes = counters.PrivateUsage;
      p.WorkingSet = counters.WorkingSetSize;
    } else {
      p.Approximate = true;
    }
    processes.push_back(std::move(p));
  }
  return processes;
}

std::vector<ProcessMemory> AsProcessMemory(const std::vector<Process>& processes) {
  std::vector<ProcessMemory> out;
  out.reserve(processes.size());
  for (const Process& p : processes) {
    if (p.PrivateBytes == 0 && p.WorkingSet == 0) continue;
    out.push_back({p.GroupKey, p.Name, p.PrivateBytes, p.WorkingSet, p.Approximate});
  }
  return out;
}

class WindowsMemoryUsers final : public MemoryUsersSource {
 public:
  WindowsMemoryUsers() : lowMemory_(CreateMemoryResourceNotification(LowMemoryResourceNotification)) {}

  MemoryUsersReport Scan(const std::string&) override {
    MemoryUsersReport report;
    const std::vector<ProcessMemory> processes = AsProcessMemory(ReadProcesses());
    report.Processes = static_cast<int>(processes.size());
    report.Applications = GroupApplications(processes);
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status)) {
      // The page file: the commit limit beyond physical memory, and what of it is taken.
      report.Swap.File = status.ullTotalPageFile > status.ullTotalPhys;
      report.Swap.TotalBytes = status.ullTotalPageFile - std::min(status.ullTotalPageFile, status.ullTotalPhys);
      const uint64_t committed = status.ullTotalPageFile - status.ullAvailPageFile;
      const uint64_t inRam = status.ullTotalPhys - status.ullAvailPhys;
      report.Swap.UsedBytes = committed > inRam ? committed - inRam : 0;
    }
    return report;
  }

  std::vector<ApplicationMemory> Largest(int count, const std::string& language) override {
    // Private bytes come with the same call as the working set: no cheaper first pass here.
    std::vector<ApplicationMemory> apps = Scan(language).Applications;
    if (count < 0) count = 0;
    if (apps.size() > static_cast<size_t>(count)) apps.resize(static_cast<size_t>(count));
    return apps;
  }

  MemoryWatchReading Watch() override {
    MemoryWatchReading reading;
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status)) {
      reading.AvailableBytes = status.ullAvailPhys;
      reading.TotalBytes = status.ullTotalPhys;
    }
    BOOL low = FALSE;
    if (lowMemory_.get() && QueryMemoryResourceNotification(lowMemory_.get(), &low)) {
      reading.LowMemory = low != FALSE;
    }
    return reading;
  }

  QString UnitName(const std::string&, const std::string&) override { return {}; }

 private:
  Handle lowMemory_;
};

}  // namespace

// Windows has no /proc tree and no desktop files: the arguments name the Linux build's sources.
std::unique_ptr<MemoryUsersSource> CreateMemoryUsersSource(const QString&, const QStringList&) {
  return std::make_unique<WindowsMemoryUsers>();
}
