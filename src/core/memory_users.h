// SPDX-License-Identifier: MIT
// Who uses the memory, as the program tells it: processes grouped into applications, their
// sizes in words, the early warning's rule and the out-of-memory kills seen between two reads.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/memory_users_types.h"
#include "core/texts.h"

// Processes of one group summed into one application, largest first (by name at a tie, so
// the order holds still between two refreshes of equal figures).
std::vector<ApplicationMemory> GroupApplications(const std::vector<ProcessMemory>& processes);

// "2.1 GB", "0.3 GB", or "40 MB" below a tenth of a gigabyte (Russian "ГБ", "МБ").
QString SizeText(uint64_t bytes, InterfaceLanguage language);

// "Largest: Firefox 2.1 GB, Code 1.3 GB, Slack 0.9 GB"; empty for no applications.
QString LargestText(const std::vector<ApplicationMemory>& largest, InterfaceLanguage language);

// The early warning's settings, kept in options.ini beside the others.
struct EarlyWarningSettings {
  bool Enabled = true;
  int PressurePercent = 20;   // PSI some avg10 at or above this for kPressureSeconds
  int AvailablePercent = 15;  // available memory below this share of the total
};
inline constexpr int kPressureSeconds = 10;
inline constexpr int kRepeatSeconds = 300;

struct EarlyWarning {
  enum class Cause { Pressure, Available } Why = Cause::Pressure;
  double Value = 0;  // the pressure in percent, or the available share in percent
};

// Decides from successive readings when to warn: pressure above the threshold for the whole
// of kPressureSeconds, or available memory below its share, or the system saying memory is low
// (where it has such a signal). A warning repeats at most once in kRepeatSeconds unless the state
// got worse than when it was last given.
class EarlyWarningRule {
 public:
  std::optional<EarlyWarning> Feed(int64_t nowMs, std::optional<double> someAvg10,
                                   uint64_t availableBytes, uint64_t totalBytes,
                                   const EarlyWarningSettings& settings, bool systemLow = false);

 private:
  bool WorseThanLast(const EarlyWarning& warning) const;
  std::optional<int64_t> pressureSince_;
  std::optional<int64_t> lastAt_;
  std::optional<EarlyWarning> last_;
};

// Turns rising counters into kills: the unit for each one a unit counted, and an empty name for
// each the system counted beyond them. The first read only sets where counting starts.
class OomWatch {
 public:
  std::vector<std::string> Feed(const OomCounts& counts);

 private:
  std::optional<OomCounts> last_;
  // Kills the units showed that the system's counter has not shown yet: the two are read one
  // after the other, so a kill can fall between the reads.
  uint64_t unitsAhead_ = 0;
};
