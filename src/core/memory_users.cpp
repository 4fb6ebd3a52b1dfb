// SPDX-License-Identifier: MIT
#include "core/memory_users.h"

#include <algorithm>
#include <unordered_map>

// Processes with the same GroupKey are summed into one entry, which takes the Name of the first
// such process; index maps each key to its entry's position in apps.
std::vector<ApplicationMemory> GroupApplications(const std::vector<ProcessMemory>& processes) {
  std::vector<ApplicationMemory> apps;
  std::unordered_map<std::string, size_t> index;
  for (const ProcessMemory& p : processes) {
    // For a new key the stored position is apps.size(), which is exactly where the push_back below
    // puts the entry.
    const auto [it, added] = index.try_emplace(p.GroupKey, apps.size());
    if (added) apps.push_back({p.Name, p.GroupKey, 0, 0, false});
    ApplicationMemory& app = apps[it->second];
    // Saturating sum, so many large processes cap at UINT64_MAX rather than wrapping to a small
    // total.
    app.Bytes = p.Bytes > UINT64_MAX - app.Bytes ? UINT64_MAX : app.Bytes + p.Bytes;
    ++app.Processes;
    // One approximate process marks the whole application approximate.
    app.Approximate = app.Approximate || p.Approximate;
  }
  std::sort(apps.begin(), apps.end(), [](const ApplicationMemory& a, const ApplicationMemory& b) {
    // Bytes descending, then name ascending, so equal sizes come out in a fixed order.
    if (a.Bytes != b.Bytes) return a.Bytes > b.Bytes;
    return a.Name < b.Name;
  });
  return apps;
}

QString SizeText(uint64_t bytes, InterfaceLanguage language) {
  const bool english = language == InterfaceLanguage::English;
  constexpr double kGb = 1024.0 * 1024.0 * 1024.0;
  const double gb = static_cast<double>(bytes) / kGb;
  // Below 0.095 GB (about 97 MB) the size is given in MB rounded to nearest: adding 512 KiB before
  // dividing turns 40.6 MB into 41.
  if (gb < 0.095) {
    const auto mb = static_cast<qulonglong>((bytes + 512 * 1024) / (1024 * 1024));
    return QStringLiteral("%1 %2").arg(mb).arg(english ? QStringLiteral("MB") : QStringLiteral("МБ"));
  }
  // One decimal in GB; the Russian text writes the decimal with a comma, as in "2,1 ГБ".
  return QStringLiteral("%1 %2")
      .arg(english ? QString::number(gb, 'f', 1) : QString::number(gb, 'f', 1).replace('.', ','))
      .arg(english ? QStringLiteral("GB") : QStringLiteral("ГБ"));
}

QString LargestText(const std::vector<ApplicationMemory>& largest, InterfaceLanguage language) {
  QStringList parts;
  for (const ApplicationMemory& app : largest) {
    // Less than half a megabyte names nobody worth closing.
    if (app.Bytes < 512 * 1024) continue;
    parts << app.Name + QLatin1Char(' ') + SizeText(app.Bytes, language);
  }
  // When every entry was dropped the result is empty, and EarlyWarningNotice then adds no line for
  // it.
  if (parts.isEmpty()) return {};
  const QString lead = language == InterfaceLanguage::English ? QStringLiteral("Largest: ")
                                                              : QStringLiteral("Больше всех: ");
  return lead + parts.join(QStringLiteral(", "));
}

std::optional<EarlyWarning> EarlyWarningRule::Feed(int64_t nowMs, std::optional<double> someAvg10,
                                                   uint64_t availableBytes, uint64_t totalBytes,
                                                   const EarlyWarningSettings& settings,
                                                   bool systemLow) {
  // Switching off also drops the pressure start time, so turning it back on begins a fresh count
  // of kPressureSeconds.
  if (!settings.Enabled) {
    pressureSince_.reset();
    return std::nullopt;
  }
  // A PressurePercent of 0 or a missing reading counts as no pressure.
  const bool pressing = settings.PressurePercent > 0 && someAvg10 &&
                        *someAvg10 >= static_cast<double>(settings.PressurePercent);
  // Any reading without pressure restarts the count; pressureSince_ keeps the time of the first
  // reading in an unbroken run.
  if (!pressing) {
    pressureSince_.reset();
  } else if (!pressureSince_) {
    pressureSince_ = nowMs;
  }
  std::optional<EarlyWarning> warning;
  // A zero total is skipped so the share is never a division by zero; systemLow warns even when
  // AvailablePercent is 0.
  if (totalBytes > 0 && (settings.AvailablePercent > 0 || systemLow)) {
    const double share = static_cast<double>(availableBytes) * 100.0 / static_cast<double>(totalBytes);
    // With AvailablePercent 15 and 8 GB total, 1.2 GB available is exactly 15 % and does not warn,
    // while 1.1 GB (13.75 %) does.
    if (systemLow || share < static_cast<double>(settings.AvailablePercent)) {
      warning = EarlyWarning{EarlyWarning::Cause::Available, share};
    }
  }
  // Low available memory takes precedence over pressure; for example readings at 0, 5000 and 10000
  // ms all at or above the threshold warn at 10000 ms.
  if (!warning && pressing && nowMs - *pressureSince_ >= kPressureSeconds * 1000) {
    warning = EarlyWarning{EarlyWarning::Cause::Pressure, *someAvg10};
  }
  if (!warning) return std::nullopt;
  // lastAt_ and last_ change only when a warning is actually returned, so suppressed ones do not
  // push the repeat window forward.
  if (lastAt_ && nowMs - *lastAt_ < kRepeatSeconds * 1000 && !WorseThanLast(*warning)) {
    return std::nullopt;
  }
  lastAt_ = nowMs;
  last_ = warning;
  return warning;
}

bool EarlyWarningRule::WorseThanLast(const EarlyWarning& warning) const {
  // Worse by a step a user would notice, so a figure that wobbles does not repeat the warning.
  if (!last_ || last_->Why != warning.Why) return false;
  // Pressure must rise 20 points to repeat early (25 to 45), and the available share must drop 5
  // points (12 to 7).
  if (warning.Why == EarlyWarning::Cause::Pressure) return warning.Value >= last_->Value + 20.0;
  return warning.Value <= last_->Value - 5.0;
}

std::vector<std::string> OomWatch::Feed(const OomCounts& counts) {
  std::vector<std::string> kills;
  // The list is capped, but byUnits below still counts the full rise, so the system's counter is
  // still matched against every unit kill.
  constexpr size_t kMaxKills = 16;  // a storm of kills is told in short
  if (last_) {
    uint64_t byUnits = 0;
    for (const auto& [unit, count] : counts.Units) {
      const auto before = last_->Units.find(unit);
      // A unit first seen now starts its own count; a counter that went back is a new cgroup.
      if (before == last_->Units.end() || count <= before->second) continue;
      const uint64_t rise = count - before->second;
      byUnits += rise;
      for (uint64_t i = 0; i < rise && kills.size() < kMaxKills; ++i) kills.push_back(unit);
    }
    // Without a system counter in both reads nothing is subtracted, so the count only grows,
    // saturating at UINT64_MAX.
    unitsAhead_ = byUnits > UINT64_MAX - unitsAhead_ ? UINT64_MAX : unitsAhead_ + byUnits;
    if (counts.System && last_->System && *counts.System > *last_->System) {
      const uint64_t rise = *counts.System - *last_->System;
      // System kills already explained by unit kills are not repeated: with units rising 2 and the
      // system 1, nothing anonymous is added and 1 stays ahead; a later system rise of 2 then adds
      // one empty name.
      const uint64_t told = std::min(rise, unitsAhead_);
      unitsAhead_ -= told;
      for (uint64_t i = told; i < rise && kills.size() < kMaxKills; ++i) kills.emplace_back();
    }
  }
  // Stored on every call, including the first, which therefore returns no kills.
  last_ = counts;
  return kills;
}
