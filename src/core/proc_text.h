// SPDX-License-Identifier: MIT
// Readers of the small texts the kernel and the desktop keep about who uses the memory: a
// process's smaps_rollup, statm, cgroup and command line, a cgroup's memory.events, the pressure
// file, zram's mm_stat, /proc/swaps and a desktop file's name. Each takes any bytes: what cannot
// be read is left out, numbers saturate instead of wrapping, and no input makes one read past
// its end or build an unbounded text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The figures of /proc/PID/smaps_rollup, in kB as the file gives them.
struct SmapsRollup {
  uint64_t RssKb = 0;
  uint64_t PssKb = 0;
  uint64_t SwapPssKb = 0;
  bool Valid = false;  // a Pss line was found: the rows can then add up to what is really used
};
SmapsRollup ParseSmapsRollup(std::string_view text);

// The resident size in pages, the second field of /proc/PID/statm.
std::optional<uint64_t> ParseStatmResidentPages(std::string_view text);

// The value of a "key value" or "key: value [kB]" line, the form of memory.events, /proc/vmstat
// and /proc/meminfo. The key must match a whole name at the start of a line.
std::optional<uint64_t> ParseKeyedCounter(std::string_view text, std::string_view key);

// The unified-hierarchy path in /proc/PID/cgroup (the "0::" line), empty when there is none.
std::string ParseCgroupPath(std::string_view text);

// The app.slice of the user a cgroup path lies in ("/user.slice/.../user@1000.service/app.slice"),
// empty when the path is in none.
std::string AppSliceOf(std::string_view cgroupPath);

// The application unit a process belongs to: the first level under its user's app.slice when it
// is an app-*.scope or app-*@*.service (also app-*.service), with the desktop-file ids the unit's
// name may stand for, most specific first ("app-gnome-org.gnome.Terminal-1234.scope" gives
// "gnome-org.gnome.Terminal", "org.gnome.Terminal", "Terminal"... with "\x2d" read as "-").
struct AppUnit {
  std::string Unit;  // the unit's name, the grouping key; empty when none
  std::vector<std::string> DesktopIds;
};
AppUnit AppUnitOf(std::string_view cgroupPath, std::string_view appSlice);

// Memory pressure (/proc/pressure/memory): the share of the last 10 seconds some or all tasks
// waited for memory, in percent.
struct Pressure {
  std::optional<double> SomeAvg10;
  std::optional<double> FullAvg10;
};
Pressure ParsePressure(std::string_view text);

// zram's /sys/block/zramN/mm_stat: data stored, its compressed size, and the RAM it takes, bytes.
struct ZramStat {
  uint64_t OriginalBytes = 0;
  uint64_t CompressedBytes = 0;
  uint64_t MemUsedBytes = 0;
  bool Valid = false;
};
ZramStat ParseZramMmStat(std::string_view text);

// The swap areas in /proc/swaps.
struct SwapArea {
  std::string Path;
  bool IsPartition = false;  // the Type column; a file otherwise
  uint64_t SizeKb = 0;
  uint64_t UsedKb = 0;
};
std::vector<SwapArea> ParseSwaps(std::string_view text);

// The program a process runs, for grouping: the base name of its first argument (NUL-separated
// /proc/PID/cmdline), else its comm. Empty for kernel threads.
std::string ExecutableName(std::string_view cmdline, std::string_view comm);

// The Name= of a desktop file's [Desktop Entry] group, Name[language]= where it has one.
std::string DesktopEntryName(std::string_view text, std::string_view language);
