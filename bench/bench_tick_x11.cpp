// SPDX-License-Identifier: MIT
// One whole tick as the running program does it on X11: the sample, the three graphs and
// captions, then the repaint and the flush of its requests to the X server, on the xcb platform
// against an Xvfb of its own. Prints the median wall time of a tick and the CPU time per tick
// of the whole process (every thread), over ticks whose figures change as live ones do.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "forms/Kestrova_main.h"

namespace {

class DriftingMemory final : public MemoryStatus {
 public:
  MemoryBytes Read() override {
    step_ = (step_ + 7) % 300;
    MemoryBytes bytes;
    bytes.PhysTotal = uint64_t{24151} << 20;
    bytes.PhysAvailable = static_cast<uint64_t>(9000 + step_ * 10) << 20;
    bytes.PageTotal = uint64_t{4096} << 20;
    bytes.PageFree = static_cast<uint64_t>(3000 + step_) << 20;
    bytes.Valid = true;
    return bytes;
  }

 private:
  int step_ = 0;
};

class SilentSound final : public SoundPlayer {
 public:
  void Play(const QString&) override {}
};

struct Window {
  Window() {
    services.Memory = &memory;
    services.Sound = &sound;
    services.Paths = LocationsIn(dir.path());
    form = std::make_unique<TMainForm>(services);
    form->TimerScroll->stop();
    form->TimerTray->stop();
    form->show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  void Tick() {
    form->TimerScrollTimer();
    QCoreApplication::processEvents();
  }
  QTemporaryDir dir;
  DriftingMemory memory;
  SilentSound sound;
  Services services;
  std::unique_ptr<TMainForm> form;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_TickAndFlushX11(benchmark::State& state) {
  Window window;
  for (auto _ : state) window.Tick();
}
BENCHMARK(BM_TickAndFlushX11);

void PrintSummary() {
  Window window;
  using Clock = std::chrono::steady_clock;
  const int ticks = 3000;
  std::vector<double> times;
  times.reserve(ticks);
  const double cpuBefore = CpuSeconds();
  for (int i = 0; i < ticks; ++i) {
    const auto start = Clock::now();
    window.Tick();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  const double cpu = (CpuSeconds() - cpuBefore) / ticks * 1e6;
  std::nth_element(times.begin(), times.begin() + ticks / 2, times.end());
  std::printf(
      "x11 tick: median %.1f us wall, %.1f us CPU per tick (sample, three graphs and captions, "
      "repaint and flush to the X server)\n",
      times[ticks / 2], cpu);
}

}  // namespace

int main(int argc, char** argv) {
  QProcess xvfb;
  xvfb.start(QStringLiteral("Xvfb"),
             {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
              QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
              QStringLiteral("tcp")});
  QByteArray display;
  if (xvfb.waitForStarted(10000)) {
    while (!display.contains('\n') && xvfb.waitForReadyRead(30000)) display += xvfb.readAll();
  }
  display = display.trimmed();
  if (display.isEmpty()) {
    std::fprintf(stderr, "bench_tick_x11: Xvfb could not be started\n");
    return 1;
  }
  qputenv("DISPLAY", ":" + display);
  qputenv("QT_QPA_PLATFORM", "xcb");
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
  }
  xvfb.terminate();
  xvfb.waitForFinished(5000);
  return 0;
}
