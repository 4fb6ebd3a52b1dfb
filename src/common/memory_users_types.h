// SPDX-License-Identifier: MIT
// Plain types shared by the core and the system layer: processes and applications with what
// they hold, and the out-of-memory kill counters as the system reports them.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// One process as read: the group it belongs to and what it holds.
struct ProcessMemory {
  std::string GroupKey;  // the app unit, or "exe:" and the executable's name
  QString Name;          // the application's name to show
  uint64_t Bytes = 0;    // PSS + SwapPss, or RSS where the rollup could not be read
  uint64_t RssBytes = 0;
  bool Approximate = false;  // Bytes is the RSS of a process we may not look into
};

struct ApplicationMemory {
  QString Name;
  std::string GroupKey;
  uint64_t Bytes = 0;
  int Processes = 0;
  bool Approximate = false;  // at least one process counted by its RSS
};

// The out-of-memory kill counters of one read: per app unit, and the system's.
struct OomCounts {
  std::map<std::string, uint64_t> Units;
  std::optional<uint64_t> System;
};
