// SPDX-License-Identifier: MIT
// One whole tick as the running program does it on X11: the sample, the three graphs and
// captions, then the repaint and the flush of its requests to the X server, on the xcb platform
// against an Xvfb of its own. Prints the median wall time of a tick and the CPU time per tick
// of the whole process (every thread), over ticks whose figures change as live ones do.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_window.h"
#include "support/private_x_server.h"

namespace {

// The window shown on the X server, each tick followed by its repaint and flush.
struct Window {
  Window() {
    window.form->show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  void Tick() {
    window.form->TimerScrollTimer();
    QCoreApplication::processEvents();
  }
  DriftingMemory memory{24151, 9000};
  BenchWindow window{&memory};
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
  const PrivateXServer xvfb;
  if (!xvfb.Running()) {
    std::fprintf(stderr, "bench_tick_x11: Xvfb could not be started\n");
    return 1;
  }
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
  }
  return 0;
}
