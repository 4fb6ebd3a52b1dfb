// SPDX-License-Identifier: MIT
// Who is using the memory: the applications and their sizes, the kind of swap, the memory
// pressure and the out-of-memory kills, read from the operating system. Every call may take
// milliseconds (it reads a file per process), so callers run it off the GUI thread, one call
// at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/memory_users_types.h"

struct SwapState {
  bool Partition = false;
  bool File = false;
  bool Zram = false;
  bool Zswap = false;
  uint64_t TotalBytes = 0;
  uint64_t UsedBytes = 0;
  // What the compressed kinds hold: the data stored, its compressed size, the RAM they take.
  uint64_t StoredBytes = 0;
  uint64_t CompressedBytes = 0;
  uint64_t RamBytes = 0;
};

struct PressureState {
  bool Available = false;  // the kernel keeps pressure figures (PSI)
  std::optional<double> SomeAvg10;
  std::optional<double> FullAvg10;
};

struct MemoryUsersReport {
  std::vector<ApplicationMemory> Applications;  // largest first
  int Processes = 0;
  SwapState Swap;
  PressureState Pressure;
};

// What the early warning and the kill watch need, cheap enough to read every few seconds.
struct MemoryWatchReading {
  PressureState Pressure;
  uint64_t AvailableBytes = 0;
  uint64_t TotalBytes = 0;
  // The system itself says memory is low (Windows' low-memory resource notification).
  bool LowMemory = false;
  OomCounts Oom;
};

class MemoryUsersSource {
 public:
  virtual ~MemoryUsersSource() = default;
  // Every process, grouped; language ("en", "ru") picks the desktop files' names.
  virtual MemoryUsersReport Scan(const std::string& language) = 0;
  // The `count` largest applications: ranked by resident size first, which is cheap, then
  // measured exactly for the few at the top.
  virtual std::vector<ApplicationMemory> Largest(int count, const std::string& language) = 0;
  virtual MemoryWatchReading Watch() = 0;
  // The name to show for an app unit the kill watch reported, empty when it is not known.
  virtual QString UnitName(const std::string& unit, const std::string& language) = 0;
};

// The system's own source. `root` is where /proc and /sys are found ("/"); `applicationDirs`
// where desktop files are looked for (empty: the XDG data folders' "applications").
std::unique_ptr<MemoryUsersSource> CreateMemoryUsersSource(const QString& root = QStringLiteral("/"),
                                                           const QStringList& applicationDirs = {});
