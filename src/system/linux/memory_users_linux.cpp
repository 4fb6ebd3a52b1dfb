// SPDX-License-Identifier: MIT
// Who uses the memory on Linux: /proc/PID/{smaps_rollup,statm,cgroup,cmdline,comm}, the user's
// app.slice in the cgroup tree, /proc/pressure/memory, /proc/swaps, zram's mm_stat, meminfo and
// /proc/vmstat, all found under a root folder so a test can lay out a tree of its own.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QStandardPaths>
#include <algorithm>
#include <map>

#include "core/meminfo.h"
#include "core/memory_users.h"
#include "core/proc_text.h"
#include "system/memory_users.h"

namespace {

// Reads at most `limit` bytes of a small kernel file; empty when it cannot be read.
std::string ReadSmall(const std::string& path, size_t limit = 16384) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  text.resize(std::min<size_t>(limit, 4096));
  size_t used = 0;
  // The buffer starts at 4096 bytes (or the limit, if smaller) and doubles each time it fills, up
  // to the limit: with the default 16384 it grows 4096, 8192, 16384, and anything past that is cut
  // off. A read error after some bytes keeps the bytes read before it.
  while (true) {
    if (used == text.size()) {
      if (text.size() >= limit) break;
      text.resize(std::min(limit, text.size() * 2));
    }
    const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
    if (got <= 0) break;
    used += static_cast<size_t>(got);
  }
  ::close(fd);
  text.resize(used);
  return text;
}

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// Names come in readdir's order, unsorted; a folder that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Only names of 1 to 11 decimal digits pass, so entries such as "self" are skipped.
bool IsPid(const std::string& name) {
  return !name.empty() && name.size() < 12 &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Clamps instead of wrapping: 2^60 × 1024 exceeds UINT64_MAX / 1024 and gives UINT64_MAX. A zero b
// gives 0 and is never used as a divisor.
uint64_t SaturatingMul(uint64_t a, uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

class LinuxMemoryUsers : public MemoryUsersSource {
 public:
  // root_ always ends in '/', so paths are built as root_ + "proc/...": "/tmp/t" becomes
  // "/tmp/t/", and "/" stays "/".
  LinuxMemoryUsers(const QString& root, const QStringList& applicationDirs)
      : root_(root.endsWith(QLatin1Char('/')) ? root.toStdString() : root.toStdString() + '/'),
        applicationDirs_(applicationDirs) {
    if (applicationDirs_.isEmpty()) {
      applicationDirs_ = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    }
    // When sysconf reports no page size, 4096 is used.
    const long page = ::sysconf(_SC_PAGESIZE);
    pageSize_ = page > 0 ? static_cast<uint64_t>(page) : 4096;
    appSlice_ = AppSliceOf(ParseCgroupPath(ReadSmall(root_ + "proc/self/cgroup")));
    if (appSlice_.empty()) {
      const std::string uid = std::to_string(::getuid());
      appSlice_ = "/user.slice/user-" + uid + ".slice/user@" + uid + ".service/app.slice";
    }
  }

  // Every process is measured exactly. One whose two sizes are both 0 is dropped, so Processes
  // counts only the processes kept.
  MemoryUsersReport Scan(const std::string& language) override {
    MemoryUsersReport report;
    std::vector<ProcessMemory> processes;
    for (const std::string& pid : Entries(root_ + "proc")) {
      if (!IsPid(pid)) continue;
      std::optional<ProcessMemory> process = Identify(pid, language);
      if (!process) continue;
      Measure(pid, *process);
      if (process->Bytes == 0 && process->RssBytes == 0) continue;
      processes.push_back(std::move(*process));
    }
    report.Processes = static_cast<int>(processes.size());
    report.Applications = GroupApplications(processes);
    report.Swap = Swap();
    report.Pressure = ReadPressure();
    return report;
  }

  // A cheap first pass takes each process's resident pages from statm and groups them. Only
  // processes in the first count + 3 groups, in GroupApplications' order, get the full
  // measurement, which is then grouped again and cut to count. For count 5, up to 8 groups are
  // measured.
  std::vector<ApplicationMemory> Largest(int count, const std::string& language) override {
    if (count <= 0) return {};
    std::vector<std::pair<std::string, ProcessMemory>> processes;
    for (const std::string& pid : Entries(root_ + "proc")) {
      if (!IsPid(pid)) continue;
      std::optional<ProcessMemory> process = Identify(pid, language);
      if (!process) continue;
      const std::optional<uint64_t> pages =
          ParseStatmResidentPages(ReadSmall(root_ + "proc/" + pid + "/statm", 256));
      if (!pages || *pages == 0) continue;
      process->RssBytes = process->Bytes = SaturatingMul(*pages, pageSize_);
      processes.emplace_back(pid, std::move(*process));
    }
    std::vector<ProcessMemory> byRss;
    for (const auto& entry : processes) byRss.push_back(entry.second);
    // Resident sizes count shared pages in every process, so the order can change once
    // measured: a few more than asked are measured exactly.
    std::vector<ApplicationMemory> ranked = GroupApplications(byRss);
    const size_t measured = std::min(ranked.size(), static_cast<size_t>(count) + 3);
    std::vector<ProcessMemory> exact;
    for (auto& [pid, process] : processes) {
      const bool top = std::any_of(ranked.begin(), ranked.begin() + static_cast<long>(measured),
                                   [&](const ApplicationMemory& a) { return a.GroupKey == process.GroupKey; });
      if (!top) continue;
      Measure(pid, process);
      exact.push_back(process);
    }
    std::vector<ApplicationMemory> result = GroupApplications(exact);
    if (result.size() > static_cast<size_t>(count)) result.resize(static_cast<size_t>(count));
    return result;
  }

  // Watch counts OOM kills twice: system-wide from vmstat, and per app-* unit from memory.events
  // in the cgroup tree under the slice. A unit whose counter cannot be read is left out of Units.
  MemoryWatchReading Watch() override {
    MemoryWatchReading reading;
    reading.Pressure = ReadPressure();
    const MemoryBytes meminfo = ParseMeminfo(ReadSmall(root_ + "proc/meminfo"));
    reading.AvailableBytes = meminfo.PhysAvailable;
    reading.TotalBytes = meminfo.PhysTotal;
    reading.Oom.System = ParseKeyedCounter(ReadSmall(root_ + "proc/vmstat", 65536), "oom_kill");
    const std::string slice = root_ + "sys/fs/cgroup" + appSlice_;
    for (const std::string& unit : Entries(slice)) {
      // rfind with position 0 acts as a prefix test.
      if (unit.rfind("app-", 0) != 0) continue;
      const std::optional<uint64_t> kills =
          ParseKeyedCounter(ReadSmall(slice + '/' + unit + "/memory.events", 1024), "oom_kill");
      if (kills) reading.Oom.Units[unit] = *kills;
    }
    return reading;
  }

  // Rebuilds the unit's cgroup path under the slice, so names come through the same cache that
  // Identify uses.
  QString UnitName(const std::string& unit, const std::string& language) override {
    return DesktopName(AppUnitOf(appSlice_ + '/' + unit, appSlice_), language);
  }

 private:
  // The group and name of a process, before its size is known; nothing for a kernel thread or
  // one that ended meanwhile.
  std::optional<ProcessMemory> Identify(const std::string& pid, const std::string& language) {
    // A unit whose desktop file gives a name groups by unit. Otherwise the process groups under
    // "exe:" plus its executable name from cmdline or comm.
    const std::string dir = root_ + "proc/" + pid + '/';
    ProcessMemory process;
    const AppUnit unit = AppUnitOf(ParseCgroupPath(ReadSmall(dir + "cgroup", 4096)), appSlice_);
    if (!unit.Unit.empty()) {
      const QString name = DesktopName(unit, language);
      if (!name.isEmpty()) {
        process.GroupKey = unit.Unit;
        process.Name = name;
        return process;
      }
    }
    const std::string exe = ExecutableName(ReadSmall(dir + "cmdline", 4096), ReadSmall(dir + "comm", 64));
    if (exe.empty()) return std::nullopt;
    process.GroupKey = "exe:" + exe;
    process.Name = QString::fromStdString(exe);
    return process;
  }

  // PSS + SwapPss where the process lets us look; its resident size otherwise.
  void Measure(const std::string& pid, ProcessMemory& process) {
    const std::string dir = root_ + "proc/" + pid + '/';
    // For example, Pss 1000 kB plus SwapPss 200 kB gives 1,228,800 bytes. The statm fallback gives
    // resident pages times the page size, or 0 when statm cannot be read.
    const SmapsRollup rollup = ParseSmapsRollup(ReadSmall(dir + "smaps_rollup", 4096));
    if (rollup.Valid) {
      process.Bytes = SaturatingMul(rollup.PssKb + rollup.SwapPssKb, 1024);
      process.RssBytes = SaturatingMul(rollup.RssKb, 1024);
      process.Approximate = false;
      return;
    }
    const std::optional<uint64_t> pages = ParseStatmResidentPages(ReadSmall(dir + "statm", 256));
    process.RssBytes = process.Bytes = SaturatingMul(pages.value_or(0), pageSize_);
    process.Approximate = true;
  }

  // The cache key joins unit and language with a newline. Desktop ids are tried in order across
  // every application folder, skipping any id that holds '/'; the first non-empty name wins. An
  // empty result is cached too, so a unit without a desktop file is not searched again.
  QString DesktopName(const AppUnit& unit, const std::string& language) {
    const std::string key = unit.Unit + '\n' + language;
    if (const auto it = names_.find(key); it != names_.end()) return it->second;
    QString name;
    for (const std::string& id : unit.DesktopIds) {
      for (const QString& folder : applicationDirs_) {
        const std::string path = folder.toStdString() + '/' + id + ".desktop";
        if (id.find('/') != std::string::npos || !Readable(path)) continue;
        name = QString::fromStdString(DesktopEntryName(ReadSmall(path, 65536), language));
        if (!name.isEmpty()) break;
      }
      if (!name.isEmpty()) break;
    }
    // Scopes come and go with every start of a program; the cache stays small.
    if (names_.size() > 512) names_.clear();
    names_[key] = name;
    return name;
  }

  PressureState ReadPressure() {
    PressureState state;
    const std::string text = ReadSmall(root_ + "proc/pressure/memory", 1024);
    const Pressure pressure = ParsePressure(text);
    // Available depends only on the "some" average; FullAvg10 may still be empty.
    state.Available = pressure.SomeAvg10.has_value();
    state.SomeAvg10 = pressure.SomeAvg10;
    state.FullAvg10 = pressure.FullAvg10;
    return state;
  }

  SwapState Swap() {
    SwapState swap;
    for (const SwapArea& area : ParseSwaps(ReadSmall(root_ + "proc/swaps"))) {
      // /proc/swaps gives kB. The kind flags are set per area and can combine, e.g. zram plus a
      // swap file sets both.
      swap.TotalBytes += SaturatingMul(area.SizeKb, 1024);
      swap.UsedBytes += SaturatingMul(area.UsedKb, 1024);
      const std::string_view path = area.Path;
      if (path.rfind("/dev/zram", 0) == 0) {
        swap.Zram = true;
        const ZramStat stat =
            ParseZramMmStat(ReadSmall(root_ + "sys/block/" + area.Path.substr(5) + "/mm_stat", 512));
        swap.StoredBytes += stat.OriginalBytes;
        swap.CompressedBytes += stat.CompressedBytes;
        swap.RamBytes += stat.MemUsedBytes;
      } else if (area.IsPartition) {
        swap.Partition = true;
      } else {
        swap.File = true;
      }
    }
    // zswap keeps compressed pages in RAM in front of the swap areas above.
    const std::string meminfo = ReadSmall(root_ + "proc/meminfo");
    const std::optional<uint64_t> pool = ParseKeyedCounter(meminfo, "Zswap");
    const std::optional<uint64_t> stored = ParseKeyedCounter(meminfo, "Zswapped");
    const std::string enabled = ReadSmall(root_ + "sys/module/zswap/parameters/enabled", 16);
    // zswap counts when its module parameter starts with 'Y' or when pages are already stored. Its
    // pool size, in kB, stands for both the compressed size and the RAM it takes.
    if ((!enabled.empty() && enabled[0] == 'Y') || stored.value_or(0) > 0) {
      swap.Zswap = true;
      swap.StoredBytes += SaturatingMul(stored.value_or(0), 1024);
      swap.CompressedBytes += SaturatingMul(pool.value_or(0), 1024);
      swap.RamBytes += SaturatingMul(pool.value_or(0), 1024);
    }
    return swap;
  }

  std::string root_;
  QStringList applicationDirs_;
  uint64_t pageSize_ = 4096;
  std::string appSlice_;
  // Desktop names keyed by unit and language; cleared wholesale by DesktopName.
  std::map<std::string, QString> names_;
};

}  // namespace

// An empty applicationDirs falls back to the standard application folders in the constructor.
std::unique_ptr<MemoryUsersSource> CreateMemoryUsersSource(const QString& root,
                                                           const QStringList& applicationDirs) {
  return std::make_unique<LinuxMemoryUsers>(root, applicationDirs);
}
