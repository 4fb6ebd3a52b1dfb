// SPDX-License-Identifier: MIT
// What the tick benchmarks share: memory figures that drift a little every read, so lines,
// labels and captions change as they do live, and a main window with three panels in a
// throw-away folder whose timers are stopped, so only the benchmark drives it.
#pragma once

#include <QDateTime>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>

#include "forms/Kestrova_main.h"
#include "system/memory_status.h"

class DriftingMemory final : public MemoryStatus {
 public:
  explicit DriftingMemory(uint64_t physTotalMb = 16000, uint64_t physFreeMb = 6000)
      : total_(physTotalMb), free_(physFreeMb) {}
  MemoryBytes Read() override {
    step_ = (step_ + 7) % 300;
    MemoryBytes bytes;
    bytes.PhysTotal = total_ << 20;
    bytes.PhysAvailable = (free_ + static_cast<uint64_t>(step_) * 10) << 20;
    bytes.PageTotal = uint64_t{4096} << 20;
    bytes.PageFree = static_cast<uint64_t>(3000 + step_) << 20;
    bytes.Valid = true;
    return bytes;
  }

 private:
  uint64_t total_;
  uint64_t free_;
  int step_ = 0;
};

class SilentSound final : public SoundPlayer {
 public:
  void Play(const QString&) override {}
};

struct BenchWindow {
  explicit BenchWindow(MemoryStatus* memory, std::function<QDateTime()> now = {}) {
    services.Memory = memory;
    services.Now = std::move(now);
    services.Sound = &sound;
    services.Paths = LocationsIn(dir.path());
    form = std::make_unique<TMainForm>(services);
    form->TimerScroll->stop();
    form->TimerTray->stop();
  }
  QTemporaryDir dir;
  SilentSound sound;
  Services services;
  std::unique_ptr<TMainForm> form;
};
